/*
 * Fills the booking editor from one stored booking and keeps the buyer, service and invoice number
 * within their lengths while the user types. The constructor copies each value in, trimming the
 * texts and turning the two date texts into dates. betrag and betragText read the amount field
 * back for the base dialog. editChange runs the base's handling first and then cuts an over-long
 * field.
 */
#include "budget/dlgeditbuchung.h"

#include "controls/datesle.h"
#include "controls/rightsle.h"
#include "controls/slestandard.h"
#include "core/messageboxes.h"
#include "data/dbetat2.h"
#include "platform/base/date.h"

namespace vz {

DlgEditBuchung::DlgEditBuchung(QWidget* owner, const BuchungRecord& buchung)
    : BuchungDialog(owner, u"dlgEditBuchung_vo"), m_betrag(new RightSle(this, 109)) {
  m_betrag->setFieldSpec(DbEtat2_vo_BETRAG());
  // A buyer of four characters as stored shows whole.
  m_kaeufer->setTextLimit(4);
  m_lieferant->setEditText(buchung.empf.trimmed());
  m_leistung->setText(buchung.leistung.trimmed());
  m_betrag->setValue(buchung.betrag);
  m_buchDatum->setValue(ctod(buchung.bDatum.trimmed()));
  m_rechnDatum->setValue(ctod(buchung.rDatum.trimmed()));
  m_rechnNr->setText(buchung.rechnNr.trimmed());
  m_kaeufer->setText(buchung.kaeufer.trimmed());
}

double DlgEditBuchung::betrag() const { return m_betrag->value().toNumber(); }

QString DlgEditBuchung::betragText() const { return m_betrag->text(); }

void DlgEditBuchung::editChange(const gui::ControlEvent& event) {
  BuchungDialog::editChange(event);
  QWidget* w = event.control ? event.control->asWidget() : nullptr;
  SleStandard* field = nullptr;
  int limit = 0;
  // Only these three fields are checked. For example, a service of 23 characters after trimming is
  // reported, cut to its first 20 and left selected, so the user can retype it.
  if (w == m_kaeufer) field = m_kaeufer, limit = 4;
  if (w == m_leistung) field = m_leistung, limit = 20;
  if (w == m_rechnNr) field = m_rechnNr, limit = 15;
  if (!field) return;
  const QString t = field->text().trimmed();
  if (t.size() <= limit) return;
  utlMessageInfo(QStringLiteral("Eingabe zu lang!"), QStringLiteral("Hinweis"));
  field->setText(t.left(limit));
  field->setFocus();
  field->selectAll();
}

}  // namespace vz
