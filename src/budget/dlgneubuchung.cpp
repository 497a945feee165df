/*
 * Builds the new-booking dialog of one account and lets it fill its fields from a standard
 * booking. The standard-booking picker lives in one static slot set through setStandardPicker. The
 * constructor enables the button by whether the picker is set at that moment, and pshStandard
 * calls it with the dialog's filter text.
 */
#include "budget/dlgneubuchung.h"

#include <QPushButton>
#include <QRegularExpressionValidator>

#include "budget/budgetyears.h"
#include "budget/etatkonten.h"
#include "controls/datesle.h"
#include "controls/slestandard.h"
#include "core/globalstore.h"
#include "platform/base/date.h"
#include "platform/gui/controls.h"

namespace vz {

namespace {
// A function-local static, so every dialog shares the picker that was set last.
DlgNeuBuchung::StandardPicker& standardPicker() {
  static DlgNeuBuchung::StandardPicker picker;
  return picker;
}
}  // namespace

void DlgNeuBuchung::setStandardPicker(StandardPicker picker) { standardPicker() = std::move(picker); }

DlgNeuBuchung::DlgNeuBuchung(QWidget* owner, const QString& filterText)
    : BuchungDialog(owner, u"dlgNeuBuchung_vo"), m_filter(filterText), m_betrag(new MySle(this, 109)) {
  m_betrag->setPicture(QString::fromLatin1(etat::kBetragPicture));
  m_betrag->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^ *-?[0-9.]{0,9}(,[0-9]{0,2})?$")), m_betrag));
  m_betrag->setTextLimit(12);
  // A year text that does not convert gives 0, and 0 shows (Euro). For example, 2001 shows (DM)
  // and 2002 shows (Euro).
  const int year = jahre::jahrText(globalText("CRECHNUNGSJAHR")).toInt();
  // mid(7) drops the seven characters Konto== and keeps the quoted key, apostrophes included.
  setWindowTitle(QStringLiteral("Neue Buchung: Konto ") + filterText.mid(7));
  m_buchDatum->setValue(Date::today());
  if (m_lieferant->count() > 0) m_lieferant->setCurrentIndex(0);
  control(u"PSHSTANDARD")->asWidget()->setEnabled(bool(standardPicker()));
  // An amount is labelled DM only for a year known to be before the euro.
  control(u"CURRENCY")->setText(year > 0 && year <= 2001 ? QStringLiteral("(DM)") : QStringLiteral("(Euro)"));
}

void DlgNeuBuchung::postInit() { m_buchDatum->setFocus(); }

QString DlgNeuBuchung::betragText() const { return m_betrag->text(); }

// Unlike betragText, this returns the amount as a number, converted from the picture text by
// etat::betragAusText.
double DlgNeuBuchung::betrag() const { return etat::betragAusText(m_betrag->text()); }

void DlgNeuBuchung::pshStandard() {
  auto* button = qobject_cast<QPushButton*>(control(u"PSHSTANDARD")->asWidget());
  // Switching the default flags off and toggling the button means it is no longer the default
  // button that Enter presses.
  button->setEnabled(false);
  button->setDefault(false);
  button->setAutoDefault(false);
  button->setEnabled(true);
  if (!standardPicker()) return;
  const std::optional<StandardRecord> s = standardPicker()(this, m_filter);
  // On nullopt the user took no template, and every field keeps what it holds.
  if (!s) return;
  m_kaeufer->setText(s->kaeufer);
  m_leistung->setText(s->leistung);
  m_betrag->setValue(s->betrag);
  m_lieferant->setEditText(s->empf);
}

}  // namespace vz
