#include "budget/dlgbetrag.h"

#include <QRegularExpressionValidator>

#include "budget/etatkonten.h"
#include "platform/gui/helpdisplay.h"
#include "controls/slestandard.h"

namespace vz {

DlgBetrag::DlgBetrag(QWidget* owner) : DialogWindow(owner, u"DLGBETRAG_VO"), m_betrag(new MySle(this, 103)) {
  m_betrag->setPicture(QString::fromLatin1(etat::kBetragPicture));
  // Digits, the separators the picture shows and a sign; at most the picture's width.
  m_betrag->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^ *-?[0-9.]{0,9}(,[0-9]{0,2})?$")), m_betrag));
  m_betrag->setTextLimit(12);
  gui::addHelpKey(this, QStringLiteral("Etat"));
}

void DlgBetrag::setBetrag(double amount) { m_betrag->setValue(amount); }

QString DlgBetrag::neuBetrag() const { return m_betrag->text(); }

}  // namespace vz
