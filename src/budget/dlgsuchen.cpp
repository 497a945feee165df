/*
 * Takes a search text of up to 40 characters and returns it untrimmed through suchText; the caller
 * does the search.
 */
#include "budget/dlgsuchen.h"

#include "platform/gui/helpdisplay.h"
#include "controls/slestandard.h"

namespace vz {

DlgSuchen::DlgSuchen(QWidget* owner) : DlgWindow(owner, u"DLGSUCHEN_VO"), m_suche(new SleStandard(this, 101)) {
  m_suche->setTextLimit(40);
  gui::addHelpKey(this, QStringLiteral("Etat"));
}

QString DlgSuchen::suchText() const { return m_suche->text(); }

}  // namespace vz
