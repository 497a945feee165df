/*
 * Holds the fields shared by the booking dialogs. The constructor binds each edit control by its
 * id, gives it the booking table's field spec and length, and fills the payee box with supplier
 * names. Leaving a date field, and pressing OK, run checkDate. OK also requires an amount and a
 * service before it closes the dialog with 1. buchung() then copies the dialog's values into a
 * booking record.
 */
#include "budget/buchungdialog.h"

#include "budget/etatkonten.h"
#include "controls/datesle.h"
#include "platform/gui/helpdisplay.h"
#include "controls/slestandard.h"
#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "data/dbetat2.h"
#include "platform/base/date.h"

#include <QLineEdit>

namespace vz {

namespace {
// A payee is stored in EMPF.
constexpr int kEmpfLength = 16;
}  // namespace

BuchungDialog::BuchungDialog(QWidget* owner, QStringView templateName)
    : DlgWindow(owner, templateName),
      m_buchDatum(new DateSle(this, 102)),
      m_rechnDatum(new DateSle(this, 111)),
      m_leistung(new SleStandard(this, 106)),
      m_rechnNr(new SleStandard(this, 115)),
      m_kaeufer(new SleStandard(this, 104)),
      m_lieferant(new CmbStandard(this, 113)) {
  m_leistung->setFieldSpec(DbEtat2_vo_LEISTUNG());
  m_leistung->setTextLimit(20);
  m_rechnNr->setFieldSpec(DbEtat2_vo_RECHN_NR());
  m_rechnNr->setTextLimit(15);
  m_kaeufer->setFieldSpec(DbEtat2_vo_KAEUFER());
  m_kaeufer->setTextLimit(3);
  m_lieferant->setEditable(true);
  m_lieferant->lineEdit()->setMaxLength(kEmpfLength);
  // The suppliers are added as list items, but the box stays editable, so any payee can be typed.
  for (const QString& name : getLieferant()) m_lieferant->addItem(name);
  // The two dates are text fields of the table, edited as dates.
  db::FieldSpec rDate = DbEtat2_vo_R_DATUM();
  // Setting the type to 'D' makes the date control treat these text fields as dates.
  rDate.setValType(u'D');
  m_rechnDatum->setFieldSpec(rDate);
  db::FieldSpec bDate = DbEtat2_vo_B_DATUM();
  bDate.setValType(u'D');
  m_buchDatum->setFieldSpec(bDate);
  gui::addHelpKey(this, QStringLiteral("Buchungsdialog"));
}

QStringList BuchungDialog::getLieferant() { return etat::lieferantenListe(globalText("CDATPFAD")); }

QString BuchungDialog::lieferant() const { return m_lieferant->currentText().left(kEmpfLength); }
QString BuchungDialog::leistung() const { return m_leistung->text(); }
QString BuchungDialog::bDatum() const { return m_buchDatum->text(); }
QString BuchungDialog::rDatum() const { return m_rechnDatum->text(); }
QString BuchungDialog::kaeufer() const { return m_kaeufer->text(); }
QString BuchungDialog::rechnNr() const { return m_rechnNr->text(); }

// iDatum is not an input: it is derived from the booking date.
BuchungRecord BuchungDialog::buchung(BuchungRecord base) const {
  base.empf = lieferant();
  base.leistung = leistung();
  base.betrag = betrag();
  base.bDatum = bDatum();
  base.iDatum = etat::sortierDatum(base.bDatum);
  base.rDatum = rDatum();
  base.rechnNr = rechnNr();
  base.kaeufer = kaeufer();
  return base;
}

// datumPruefen returns an empty message for a valid date. Otherwise it gives a caption, a
// corrected text and a caret position; the field takes the corrected text if it differs, gets the
// focus back, and the caret is set there.
bool BuchungDialog::checkDate(DateSle* field) {
  const etat::DatumsPruefung p = etat::datumPruefen(field->text());
  if (p.message.isEmpty()) return true;
  utlMessageInfo(p.message, p.caption);
  if (p.text != field->text()) field->setValue(ctod(p.text));
  field->setFocus();
  field->deselect();
  field->setCursorPosition(p.caret);
  return false;
}

void BuchungDialog::editFocusChange(const gui::ControlEvent& event) {
  DlgWindow::editFocusChange(event);
  // Only losing the focus is checked, so the user can enter a date field without a message.
  if (event.gotFocus) return;
  QWidget* w = event.control ? event.control->asWidget() : nullptr;
  if (w == m_buchDatum) checkDate(m_buchDatum);
  if (w == m_rechnDatum) checkDate(m_rechnDatum);
}

void BuchungDialog::pshOk() {
  // A date typed and confirmed without leaving its field is checked here.
  if (!checkDate(m_buchDatum) || !checkDate(m_rechnDatum)) return;
  // Blanks alone count as no input.
  if (betragText().trimmed().isEmpty() || leistung().trimmed().isEmpty()) {
    utlMessageInfo(QStringLiteral("Betrag und Leistung muß mindestens\r\neingegeben werden!"),
                   QStringLiteral("Hinweis"));
    return;
  }
  // Result 1 tells the caller to read the values; the dialog itself writes nothing.
  endDialog(1);
}

}  // namespace vz
