/*
 * Turns a budget booking into an inventory item. etatInventarisieren() asks for the subject first,
 * then shows DtaEtatInv filled from the booking. OK collects the texts into an InvEingabe;
 * inventarisieren() checks them and appends the item under the subjects' number lock, and
 * invMessage() words any refusal. After a write the user may store the number as the subject's
 * last number.
 */
#include "inventory/dtaetatinv.h"

#include <cmath>

#include "controls/datesle.h"
#include "controls/sle_num.h"
#include "controls/slestandard.h"
#include "core/messageboxes.h"
#include "inventory/definitionen.h"
#include "inventory/dlgfachwahl.h"
#include "inventory/inventarliste.h"
#include "inventory/numbering.h"
#include "inventory/pickers.h"
#include "platform/base/picture.h"
#include "platform/db/dbserver.h"
#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"

namespace vz::inventory {

namespace {

const QString kEtatInvHinweis = QStringLiteral("Hinweis");
// The control that takes the unit price in Euro (named like the item's DM field).
constexpr QStringView kPreisEu = u"PREIS";

QString germanAmount(double value) {
  // Two decimals with a decimal comma: 12.5 becomes "12.50", then "12,50".
  QString t = QString::number(value, 'f', 2);
  t.replace(QLatin1Char('.'), QLatin1Char(','));
  return t;
}

}  // namespace

InvResult inventarisieren(const InvEingabe& e) {
  InvResult r;
  // A length of 0 means no number length is set, and nothing else is checked.
  r.laenge = nummerLaenge();
  if (r.laenge == 0) return {InvStatus::NoLength, 0, 0};
  const QString fach = e.fach.trimmed();
  const QString nummer = e.archNr.trimmed();

  const std::optional<double> preis = readPreis(e.preis);
  if (!preis || *preis < 0 || roundHalfAway(*preis, 2) > kMaxPreisEu) return {InvStatus::BadPrice, 0, r.laenge};
  // An empty quantity counts as 0. The quantity must be a whole number, so 2.5 is refused.
  const std::optional<double> menge = readNumber(e.menge.trimmed().isEmpty() ? QStringLiteral("0") : e.menge.trimmed());
  if (!menge || *menge < 0 || *menge > kMaxMenge || *menge != std::floor(*menge))
    return {InvStatus::BadMenge, 0, r.laenge};
  const double einzel = roundHalfAway(*preis, 2);
  // The value is the rounded unit price times the quantity, rounded again: 3 × 19.99 gives 59.97.
  const double wert = roundHalfAway(einzel * *menge, 2);
  if (wert > kMaxWertEu) return {InvStatus::BadValue, 0, r.laenge};

  NumberLock lock;
  // lock is a local that stays in scope until the function returns, so the number test and the
  // append both happen while it is held.
  if (!lock.acquire()) return {InvStatus::Locked, 0, r.laenge};
  // The number is tested for being free before its length is tested, so a taken number is reported
  // even when its length is also wrong.
  if (!check_Nr2(nummer, fach)) return {InvStatus::Taken, 0, r.laenge};
  if (nummer.size() != r.laenge) return {InvStatus::WrongLength, 0, r.laenge};

  auto items = openDataTable(QStringLiteral("INVENTAR.DBF"));
  // A table that cannot be opened is also reported as Locked: nothing was written.
  if (!items) return {InvStatus::Locked, 0, r.laenge};
  const InventarRecord item{.fach = fach,
                            .archNr = nummer,
                            .lpBer = e.lpBer,
                            .titel = e.titel,
                            .autor = e.autor,
                            .klSt = e.klSt,
                            .art = e.art,
                            .ort = e.ort,
                            .wann = e.wann,
                            .wo = e.wo,
                            .menge = *menge,
                            .preisEu = einzel,
                            .wertEu = wert};
  if (!items->appendRecord(item.values(*items))) return {InvStatus::Locked, 0, r.laenge};
  r.recno = items->recNo();
  return r;
}

QString invMessage(const InvResult& r, const InvEingabe& e) {
  switch (r.status) {
    case InvStatus::Done:
      return {};
    case InvStatus::NoLength:
      return QStringLiteral("Bitte zuerst die Länge der Inventarisierungs-Nummer\r\nim SETUP eintragen!");
    case InvStatus::Taken:
      return QStringLiteral("Archivnummer ") + e.archNr.trimmed() + QStringLiteral(" im Fach ") +
             e.fach.trimmed().toUpper() + QStringLiteral(" bereits vergeben!");
    case InvStatus::WrongLength:
      return QStringLiteral("Die Länge der Archivnummer MUSS ") + QString::number(r.laenge) +
             QStringLiteral(" Stellen betragen!");
    case InvStatus::BadPrice:
      return QStringLiteral("Bitte einen gültigen Einzelpreis eingeben (höchstens 99.999,99)!");
    case InvStatus::BadMenge:
      return QStringLiteral("Bitte eine Menge von 0 bis 999 eingeben!");
    case InvStatus::BadValue:
      return QStringLiteral("Der Wert (Menge × Einzelpreis) ist zu groß:\r\nhöchstens 999.999,99 Euro!");
    case InvStatus::Locked:
      return QStringLiteral("Inventarisieren im Moment nicht möglich!");
  }
  return {};
}

DtaEtatInv::DtaEtatInv(QWidget* owner, const BuchungRecord& buchung, const QString& fach)
    : DlgWindow(owner, u"dtaEtatInv_vo") {
  struct Edit {
    int id;
    int limit;
  };
  // Each plain edit gets its character limit by its dialog id; the quantity, date and price
  // controls follow separately.
  for (const Edit& e : {Edit{102, 5}, Edit{105, 20}, Edit{108, 4}, Edit{110, 20}, Edit{115, 40}, Edit{117, 20},
                        Edit{119, 20}, Edit{121, 40}, Edit{128, 25}})
    (new SleStandard(this, e.id))->setTextLimit(e.limit);
  auto* menge = new Sle_Num(this, 113);
  // Quantity takes 3 digits with no decimals; the price below takes 10 places with 2 decimals.
  menge->setLen(3, 0);
  new DateSle(this, 124);
  auto* preis = new Sle_Num(this, 126);
  preis->setLen(10, 2);

  setTextOf(InventarRecord::TITEL, buchung.leistung);
  setTextOf(kPreisEu, germanAmount(buchung.betrag));
  setTextOf(InventarRecord::WANN, buchung.bDatum);
  setTextOf(InventarRecord::WO, buchung.empf);
  setTextOf(InventarRecord::FACH, fach);
  // The number field starts with the subject's last used number, looked up by the code padded to
  // 5; the message shown before the dialog tells the user so.
  setTextOf(InventarRecord::ARCH_NR, getLast(padded(fach, 5)));
  if (gui::Control* c = control(InventarRecord::ART)) c->asWidget()->setFocus();
  gui::addHelpKey(this, QStringLiteral("etat-inventar"));
}

void DtaEtatInv::postInit() { setMinimumSize(size()); }

QString DtaEtatInv::textOf(QStringView name) const {
  const gui::Control* c = control(name);
  return c ? c->text() : QString();
}

void DtaEtatInv::setTextOf(QStringView name, const QString& text) {
  if (gui::Control* c = control(name)) c->setText(text);
}

InvEingabe DtaEtatInv::eingabe() const {
  using I = InventarRecord;
  // The texts are listed in the order of InvEingabe's members, which are initialised by position.
  return {textOf(I::FACH),    textOf(I::ART),   textOf(I::KL_ST),  textOf(I::ORT),  textOf(I::MENGE), textOf(I::TITEL),
          textOf(I::ARCH_NR), textOf(I::AUTOR), textOf(I::LP_BER), textOf(I::WANN), textOf(kPreisEu), textOf(I::WO)};
}

void DtaEtatInv::focusNumber() {
  if (auto* nr = control<gui::SingleLineEdit>(InventarRecord::ARCH_NR)) {
    nr->setFocus();
    nr->selectAll();
  }
}

void DtaEtatInv::pshOk() {
  // Invalid date entries stop OK before anything is checked or written.
  if (!checkDateEntries(*this)) return;
  const InvEingabe e = eingabe();
  const InvResult r = inventarisieren(e);
  switch (r.status) {
    case InvStatus::Done:
      break;
    case InvStatus::NoLength:
      utlMessageAlert(invMessage(r, e), kEtatInvHinweis);
      return;
    case InvStatus::Taken:
    case InvStatus::WrongLength:
      utlMessageInfo(invMessage(r, e), kEtatInvHinweis);
      // For a taken number or one of the wrong length, the cursor goes back to the number with its
      // text selected.
      focusNumber();
      return;
    default:
      // The dialog stays open with the user's input.
      utlMessageInfo(invMessage(r, e), kEtatInvHinweis);
      return;
  }
  // Set before the question below, so the item counts as written even when storing the last number
  // fails.
  m_written = true;
  utlMessageInfo(QStringLiteral("Inventarisieren war erfolgreich!"), kEtatInvHinweis);
  const QString fach = e.fach.trimmed(), nummer = e.archNr.trimmed();
  // putLastNum() runs only on a yes. A failure to store the number is reported, but the dialog
  // still ends with 1.
  if (utlMessageYesNo(QStringLiteral("Soll die Nummer ") + nummer + QStringLiteral(" für das Fach ") + fach +
                          QStringLiteral("\r\nals letzte Nummer eingetragen werden?"),
                      QStringLiteral("Abfrage"), 1) &&
      !putLastNum(fach, nummer))
    utlMessageInfo(
        QStringLiteral("Die Nummer ") + nummer + QStringLiteral(" ließ sich nicht als letzte Nummer eintragen!"),
        kEtatInvHinweis);
  endDialog(1);
}

void DtaEtatInv::pshRaum() {
  // getDefRaum() runs before the picker is built; a cancelled pick leaves the location untouched.
  getDefRaum();
  CmbRaum pick(this, QString());
  if (pick.exec() != 1) return;
  setTextOf(InventarRecord::ORT, pick.raum());
  if (gui::Control* c = control(InventarRecord::ORT)) c->asWidget()->setFocus();
}

void DtaEtatInv::pshArt() {
  CmbArt pick(this, QString());
  if (pick.exec() != 1) return;
  setTextOf(InventarRecord::ART, pick.art());
  if (gui::Control* c = control(InventarRecord::ART)) c->asWidget()->setFocus();
}

bool etatInventarisieren(QWidget* owner, const BuchungRecord& buchung) {
  // getDefFaecher() runs before DlgFachWahl is built, which fills its list from the defined
  // subjects.
  getDefFaecher();
  DlgFachWahl wahl(owner);
  // The frame and Escape cancel like "&Abbruch".
  if (wahl.exec() != 1) return false;
  DtaEtatInv dlg(owner, buchung, wahl.auswahl());
  utlMessageInfo(QStringLiteral("Es wird die zuletzt benutzte Archivierungs-Nummer angezeigt!"), kEtatInvHinweis);
  dlg.exec();
  // True only when OK wrote the item; closing the dialog after a refused OK gives false.
  return dlg.written();
}

}  // namespace vz::inventory
