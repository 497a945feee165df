#include "budget/dlgeditbuchung.h"

#include "controls/datesle.h"
#include "controls/rightsle.h"
#include "controls/slestandard.h"
#include "core/messageboxes.h"
#include "data/dbetat2.h"
#include "platform/base/date.h"

namespace vz {

DlgEditBuchung::DlgEditBuchung(QWidget* owner, const QList<Value>& werte)
    : BuchungDialog(owner, u"dlgEditBuchung_vo"), m_betrag(new RightSle(this, 109)) {
  m_betrag->setFieldSpec(DbEtat2_vo_BETRAG());
  // A buyer of four characters as stored shows whole.
  m_kaeufer->setTextLimit(4);
  const auto text = [&](int i) { return i < werte.size() ? werte[i].toString().trimmed() : QString(); };
  m_lieferant->setEditText(text(0));
  m_leistung->setText(text(1));
  m_betrag->setValue(werte.size() > 2 ? werte[2].toNumber() : 0.0);
  m_buchDatum->setValue(ctod(text(3)));
  m_rechnDatum->setValue(ctod(text(4)));
  m_rechnNr->setText(text(5));
  m_kaeufer->setText(text(6));
}

double DlgEditBuchung::betrag() const { return m_betrag->value().toNumber(); }

QString DlgEditBuchung::betragText() const { return m_betrag->text(); }

void DlgEditBuchung::editChange(const gui::ControlEvent& event) {
  BuchungDialog::editChange(event);
  QWidget* w = event.control ? event.control->asWidget() : nullptr;
  SleStandard* field = nullptr;
  int limit = 0;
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
