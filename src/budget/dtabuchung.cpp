/*
 * Shows the bookings of one budget account in a grid, and adds, edits, deletes, sums, sorts,
 * prints and rebooks them or hands them to the inventory. Each window enters a static list in its
 * constructor and leaves it in its destructor, so isOpenFor can tell other dialogs that an
 * account's bookings are open. Changes set m_changed. closeSteps is reached from both the close
 * button and queryClose. It writes the account's totals through buchung::summenSchreiben, reports
 * any failure, closes the table and calls the budget window's makeNew.
 */
#include "budget/dtabuchung.h"

#include <QPushButton>

#include "budget/budgetyears.h"
#include "budget/buchungen.h"
#include "budget/dlgeditbuchung.h"
#include "budget/dlgkontowahl.h"
#include "budget/dlgneubuchung.h"
#include "budget/dtaetat.h"
#include "budget/etatkonten.h"
#include "budget/windowparts.h"
#include "core/calltrace.h"
#include "controls/desktop.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "controls/widgetplacement.h"
#include "data/kontosummen.h"
#include "data/records.h"
#include "platform/base/pathresolver.h"
#include "platform/base/picture.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/fonts.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/shellwindow.h"
#include "platform/gui/textbox.h"
#include "printouts/printprotocol.h"

namespace vz {

namespace {

// The window placement is restored and saved under this section name.
const QString kSection = QStringLiteral("Buchung");

// All live bookings windows; each one is listed from its constructor until its destructor.
QList<DtaBuchung*>& openWindows() {
  static QList<DtaBuchung*> windows;
  return windows;
}

// The sort cycle: tag, next tag, what the sort button shows then.
struct SortStep {
  QStringView tag;
  QStringView next;
  const char* text;
};
// Each step names the current tag, the tag a click switches to, and the label for that new order.
// For example, with DATUM active a click sets RDATUM and the button reads Rechnungsdatum; after
// EMPF the cycle returns to DATUM.
constexpr SortStep kSortCycle[] = {{BuchungRecord::Order::DATUM, BuchungRecord::Order::RDATUM, "Rechnungsdatum"},
                                   {BuchungRecord::Order::RDATUM, BuchungRecord::Order::BETRAG, "Betrag"},
                                   {BuchungRecord::Order::BETRAG, BuchungRecord::Order::LEISTUNG, "Leistung"},
                                   {BuchungRecord::Order::LEISTUNG, BuchungRecord::Order::EMPF, "Empfänger"},
                                   {BuchungRecord::Order::EMPF, BuchungRecord::Order::DATUM, "Buchungsdatum"}};

// Two decimals with a comma and no thousands separator; for example, 1234.5 gives 1234,50.
QString amountText(double value) { return QString::number(value, 'f', 2).replace(u'.', u','); }

// Gives 0 when the year text does not convert.
int activeYear() { return getRechnungsJahr().trimmed().toInt(); }

// Totals that were not written: the mark makes the next start put them right; the sentence
// says who does, truly whether the mark could be written or not.
QString totalsPutRightLater(const QString& dataDir) {
  return summenOffenMerken(dataDir)
             ? QStringLiteral(
                   "Sie werden mit „Datenbanken überprüfen“ oder beim nächsten Programmstart richtiggestellt.")
             : QStringLiteral("Bitte rufen Sie „Datenbanken überprüfen“ auf, damit sie richtiggestellt werden.");
}

// One static slot for the inventory handoff. When it is unset, postInit disables the inventory
// button.
DtaBuchung::InventoryTransfer& inventoryTransfer() {
  static DtaBuchung::InventoryTransfer transfer;
  return transfer;
}

}  // namespace

DtaBuchung::DtaBuchung(QWidget* owner, const db::Predicate& filter, DtaEtat* etat, const QString& key)
    : DtaWindow(owner, u"DTABUCHUNG_VO"),
      m_owner(owner),
      m_key(key),
      m_filter(filter),
      m_etat(etat),
      m_browser(new grid::DataBrowser(this, 103)) {
  VZ_TRACE();
  // The window registers before its table opens, so isOpenFor counts it even if the table failed.
  openWindows().append(this);
  auto* help = new gui::HelpDisplay(globalText("CPRGPFAD") + QStringLiteral("vuzire.chm"), this);
  help->setObjectName(QStringLiteral("help"));
  m_server = openBookingsTable(this);
  // If the table did not open, the grid stays unbound and postInit disables the buttons that need
  // the table.
  if (!m_server->used()) return;
  m_server->setFilter(m_filter);
  m_server->goTop();

  m_browser->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  m_browser->use(m_server, fieldNames({BuchungRecord::KONTO, BuchungRecord::EMPF, BuchungRecord::LEISTUNG,
                                       BuchungRecord::BETRAG, BuchungRecord::B_DATUM, BuchungRecord::R_DATUM,
                                       BuchungRecord::RECHN_NR, BuchungRecord::KAEUFER}));
  m_browser->setRecordSelector(true);
  // The Konto column stays in place when the grid scrolls sideways.
  m_browser->setFrozenColumns(1);
  m_browser->setCaptionFont(gui::makeFont(u"Arial", 8, true));
  m_browser->setCaptionHeight(30);
  m_browser->setAlternatingBackgrounds({QBrush(QColor(197, 240, 255)), QBrush(Qt::white)});
  const char* captions[] = {"Konto",          "Empfänger",       "Leistung",     "Rechnungsbetrag",
                            "Buchungs-Datum", "Rechnungs-Datum", "Rechnungs-Nr", "Einkäufer"};
  for (int n = 1; n <= 8; ++n) m_browser->setCaption(n, QString::fromUtf8(captions[n - 1]));
  // Columns 5 and 6 are the booking date and the invoice date.
  m_browser->setAlignment(5, Qt::AlignCenter);
  m_browser->setAlignment(6, Qt::AlignCenter);
  m_browser->refresh();
}

DtaBuchung::~DtaBuchung() { openWindows().removeAll(this); }

void DtaBuchung::setInventoryTransfer(InventoryTransfer transfer) { inventoryTransfer() = std::move(transfer); }

// Both keys go through fullKey before comparing. A window already inside closeSteps no longer
// counts as open.
bool DtaBuchung::isOpenFor(const QString& key) {
  const QString wanted = buchung::fullKey(key);
  for (DtaBuchung* w : openWindows())
    if (!w->m_closing && buchung::fullKey(w->m_key) == wanted) return true;
  return false;
}

QWidget* DtaBuchung::button(const char* name) const { return control(QString::fromLatin1(name))->asWidget(); }

void DtaBuchung::hinweis(const QString& text) { utlMessageInfo(text, QStringLiteral("Hinweis")); }

void DtaBuchung::postInit() {
  setSystemMenu(false);
  setMinimumSize(designSize());
  restoreFenster(kSection, this);
  // Enabled by whether the handoff is set when the window is first shown; setting it later does
  // not change an open window.
  button("PSHINVENTAR")->setEnabled(bool(inventoryTransfer()));
  auto* shell = qobject_cast<gui::ShellWindow*>(getShell(this));
  // Suppliers is enabled only if the shell window offers the LIEFERANTEN command.
  button("PSHLIEFERANTEN")->setEnabled(shell && shell->hasCommand(u"LIEFERANTEN"));
  if (!m_server->used())
    for (const char* name :
         {"PSHNEU", "PSHEDIT", "PSHKILL", "PSHSUMME", "PSHSORTIER", "PSHDRUCKEN", "PSHUMBUCHEN", "PSHINVENTAR"})
      button(name)->setEnabled(false);
}

void DtaBuchung::pshNeu() {
  VZ_TRACE();
  ButtonAtWork work(button("PSHNEU"));
  DlgNeuBuchung dialog(this, m_filter.text());
  if (dialog.exec() != 1) return;
  // The dialog's values go onto a record whose account is this window's key in full form.
  const BuchungRecord neu = dialog.buchung({.konto = buchung::fullKey(m_key)});
  m_server->suspendNotification();
  // recNo is read before notifications resume and the grid refreshes, so the cursor can return to
  // the new record afterwards.
  const bool ok = m_server->appendRecord(neu.values(*m_server));
  const std::uint32_t recno = m_server->recNo();
  m_server->resetNotification();
  m_browser->refresh();
  // On failure the cursor goes to the top and m_changed stays as it was.
  if (!ok) {
    m_server->goTop();
    hinweis(QStringLiteral("Buchung im Moment nicht möglich!"));
    return;
  }
  m_server->goTo(recno);
  m_changed = true;
}

void DtaBuchung::pshEdit() {
  VZ_TRACE();
  ButtonAtWork work(button("PSHEDIT"));
  if (m_server->eof()) return;
  // The record is locked before the dialog opens and held while it is shown. Every path afterwards
  // unlocks it.
  if (!m_server->rLock()) {
    hinweis(QStringLiteral("Buchungs-Änderung im Moment nicht möglich!"));
    return;
  }
  const BuchungRecord before = BuchungRecord::read(*m_server);
  DlgEditBuchung dialog(m_owner, before);
  if (dialog.exec() != 1) {
    m_server->unlock();
    // The dialog showed the record as it is now; so does the list.
    m_browser->rereadRows();
    return;
  }
  // The dialog's values are put on the record as read before. commit runs only if putFields
  // worked.
  const bool ok = m_server->putFields(dialog.buchung(before).values(*m_server)) && m_server->commit();
  m_server->unlock();
  m_browser->refresh();
  if (!ok) {
    hinweis(QStringLiteral("Buchungs-Änderung im Moment nicht möglich!"));
    return;
  }
  m_changed = true;
}

void DtaBuchung::pshKill() {
  VZ_TRACE();
  ButtonAtWork work(button("PSHKILL"));
  if (m_server->eof()) return;
  // The currency suffix follows the active year, as in pshSumme.
  const QString suffix = etat::waehrung(activeYear());
  const QString text = QStringLiteral("Ausgewählte Buchung:\r\n\r\nLeistung      : ") +
                       m_server->fieldGet(BuchungRecord::LEISTUNG).toString() + QStringLiteral("\r\nEmpfänger  : ") +
                       m_server->fieldGet(BuchungRecord::EMPF).toString() + QStringLiteral("\r\nDatum          : ") +
                       m_server->fieldGet(BuchungRecord::B_DATUM).toString() +
                       QStringLiteral("\r\nBetrag          : ") +
                       amountText(m_server->fieldGet(BuchungRecord::BETRAG).toNumber()) + suffix +
                       QStringLiteral("\r\n\r\nDiese Buchung tatsächlich LÖSCHEN?");
  gui::TextBox box(QStringLiteral("Abfrage"), text, MsgButtons::YesNo, MsgIcon::Exclamation);
  // No is the default, so Enter does not delete.
  box.setDefault(MsgAnswer::No);
  if (box.show() != MsgAnswer::Yes) return;
  if (!m_server->rLock()) {
    hinweis(QStringLiteral("Löschen im Moment nicht möglich!"));
    return;
  }
  const bool ok = m_server->deleteRecord() && m_server->commit();
  m_server->unlock();
  if (!ok) {
    hinweis(QStringLiteral("Löschen im Moment nicht möglich!"));
    return;
  }
  // After the delete the cursor moves to the next booking, or back one step if it ran past the
  // end.
  m_server->skip();
  if (m_server->eof()) m_server->skip(-1);
  m_browser->refresh();
  m_changed = true;
}

void DtaBuchung::pshSumme() {
  VZ_TRACE();
  // The loop walks the filtered records from the top and adds each amount. With notifications off,
  // the cursor then returns to the record it started on.
  const std::uint32_t recno = m_server->recNo();
  double sum = 0;
  m_server->suspendNotification();
  for (m_server->goTop(); !m_server->eof(); m_server->skip())
    sum += m_server->fieldGet(BuchungRecord::BETRAG).toNumber();
  m_server->goTo(recno);
  m_server->resetNotification();
  // The sum is formatted with the amount picture, followed by the active year's currency.
  utlMessageInfo(transform(sum, QString::fromLatin1(etat::kBetragPicture)) + etat::waehrung(activeYear()),
                 QStringLiteral("Gebuchte Summe:"));
}

QString DtaBuchung::sortText() const { return control(u"PSHSORTIER")->asWidget()->property("text").toString(); }

void DtaBuchung::pshSortier() {
  VZ_TRACE();
  // The active order's name, trimmed and upper-cased, picks the step. An order that is not in the
  // cycle changes nothing, though the grid still goes to the top.
  const QString tag = m_server->orderInfo(db::OrderInfoKind::Name).toString().trimmed().toUpper();
  for (const SortStep& s : kSortCycle)
    if (tag == s.tag) {
      m_server->setOrder(s.next.toString());
      control(u"PSHSORTIER")->setText(QString::fromUtf8(s.text));
      break;
    }
  m_server->goTop();
  m_browser->refresh();
  // Toggling the button clears its default flag, so Enter does not sort again.
  if (auto* b = qobject_cast<QPushButton*>(button("PSHSORTIER"))) {
    b->setEnabled(false);
    b->setDefault(false);
    b->setEnabled(true);
  }
}

void DtaBuchung::pshDrucken() {
  VZ_TRACE();
  ButtonAtWork work(button("PSHDRUCKEN"));
  PrintRequest request;
  request.owner = this;
  request.list = m_server;
  printList(PrintList::Bookings, request);
}

void DtaBuchung::pshInventar() {
  VZ_TRACE();
  // Nothing is handed over without a handoff, an open table and a current booking.
  if (!inventoryTransfer() || !m_server->used() || m_server->eof()) return;
  ButtonAtWork work(button("PSHINVENTAR"));
  // The inventory writes the item; this window's bookings and changed mark stay as they are.
  inventoryTransfer()(this, BuchungRecord::read(*m_server));
}

void DtaBuchung::pshLieferanten() {
  VZ_TRACE();
  if (auto* shell = qobject_cast<gui::ShellWindow*>(getShell(this))) shell->runCommand(u"LIEFERANTEN");
}

void DtaBuchung::pshUmbuchen() {
  VZ_TRACE();
  ButtonAtWork work(button("PSHUMBUCHEN"));
  if (m_server->eof()) return;
  DlgKontoWahl picker(this);
  // On cancel the grid only rereads its rows.
  if (picker.exec() != 1) {
    m_browser->rereadRows();
    return;
  }
  const QString keep = QStringLiteral("\r\nDie Buchung bleibt auf ihrem Konto.");
  const QString dataDir = globalText("CDATPFAD");
  const QString target = picker.auswahl();
  // Done shows no message; every other outcome is reported to the user.
  switch (buchung::umbuchen(*m_server, dataDir, target, m_changed, QDate::currentDate())) {
    case buchung::Rebook::Done:
      break;
    case buchung::Rebook::NotFound:
      hinweis(QStringLiteral("Konto nicht gefunden!") + keep);
      break;
    case buchung::Rebook::AccountLocked:
      hinweis(QStringLiteral("Umbuchungs-Eintrag im Moment nicht möglich!") + keep);
      break;
    case buchung::Rebook::Moved:
      // The booking is on the target; only the target's totals are behind.
      hinweis(QStringLiteral("Die Buchung wurde auf das Konto %1 umgebucht, aber die Summen dieses Kontos konnten "
                             "nicht eingetragen werden.\r\n")
                  .arg(target.simplified()) +
              totalsPutRightLater(dataDir));
      break;
    case buchung::Rebook::BookingLocked:
    case buchung::Rebook::Failed:
      hinweis(QStringLiteral("Umbuchung im Moment nicht möglich!") + keep);
      break;
  }
  // Whatever the outcome, the grid refreshes and the budget window's makeNew is called if there is
  // one.
  m_browser->refresh();
  if (m_etat) m_etat->makeNew();
}

void DtaBuchung::pshHilfe() {
  if (auto* help = findChild<gui::HelpDisplay*>(QStringLiteral("help"))) help->show(QStringLiteral("Buchungen"));
}

void DtaBuchung::closeSteps() {
  // The flag stops a second run when both pshClose and queryClose reach this method. It also takes
  // the window out of isOpenFor.
  if (m_closing) return;
  m_closing = true;
  const QString dataDir = globalText("CDATPFAD");
  // Totals are written for this window's key, with m_changed and today's date.
  const buchung::Totals totals = buchung::summenSchreiben(dataDir, m_key, m_changed, QDate::currentDate());
  switch (totals) {
    case buchung::Totals::Written:
      break;
    case buchung::Totals::NotFound:
      // Renamed or deleted at another workstation meanwhile: its bookings went with it, the
      // totals under its new name did not.
      hinweis(QStringLiteral("Konto nicht gefunden!\r\nDas Konto %1 wurde inzwischen wohl an einem anderen "
                             "Arbeitsplatz umbenannt oder gelöscht; seine Summen konnten nicht eingetragen werden.\r\n")
                  .arg(m_key.simplified()) +
              totalsPutRightLater(dataDir));
      break;
    case buchung::Totals::Locked:
    case buchung::Totals::Failed: {
      // Never dropped without a word: the mark makes the next start put them right.
      QString text = totals == buchung::Totals::Locked
                         ? QStringLiteral(
                               "Die Summen des Kontos %1 konnten im Moment nicht eingetragen werden: Das Konto wird "
                               "gerade an einem anderen Arbeitsplatz bearbeitet oder geprüft.\r\n")
                         : QStringLiteral("Die Summen des Kontos %1 konnten nicht eingetragen werden.\r\n");
      hinweis(text.arg(m_key.simplified()) + totalsPutRightLater(dataDir));
      break;
    }
  }
  // The grid is unbound before the table closes, so it no longer reads from the table.
  m_browser->use(nullptr);
  m_server->close();
  if (m_etat) m_etat->makeNew(this);
  saveFenster(kSection, this);
}

void DtaBuchung::pshClose() {
  VZ_TRACE();
  closeSteps();
  endWindow();
}

// Closing is always allowed; any failure is reported inside closeSteps instead of keeping the
// window open.
bool DtaBuchung::queryClose() {
  closeSteps();
  return true;
}

}  // namespace vz
