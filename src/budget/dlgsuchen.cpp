#include "budget/dlgsuchen.h"

#include "printouts/printhelp.h"
#include "controls/slestandard.h"

namespace vz {

DlgSuchen::DlgSuchen(QWidget* owner) : DlgWindow(owner, u"DLGSUCHEN_VO"), m_suche(new SleStandard(this, 101)) {
  m_suche->setTextLimit(40);
  addHelpKey(this, QStringLiteral("Etat"), QStringLiteral("vuzire.chm"));
}

QString DlgSuchen::suchText() const { return m_suche->text(); }

}  // namespace vz
