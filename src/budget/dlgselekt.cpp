/*
 * Offers four radio buttons that map to the values 1 to 4. The caller sets the first three
 * captions and the fourth starts selected, so wahl returns 4 unless the user picks another button.
 */
#include "budget/dlgselekt.h"

#include "platform/gui/helpdisplay.h"
#include "platform/gui/controls.h"

namespace vz {

DlgSelekt::DlgSelekt(QWidget* owner)
    : DlgWindow(owner, u"DLGSELEKT_VO"), m_group(control<gui::RadioButtonGroup>(u"RBGSELEKTION")) {
  m_group->fillUsing({{QStringLiteral("RBDWAHL1"), QStringLiteral("1")},
                      {QStringLiteral("RBDWAHL2"), QStringLiteral("2")},
                      {QStringLiteral("RBDWAHL3"), QStringLiteral("3")},
                      {QStringLiteral("RBDWAHL4"), QStringLiteral("4")}});
  // The fourth button is preselected, so OK without a click gives 4.
  m_group->setValue(QStringLiteral("4"));
  gui::addHelpKey(this, QStringLiteral("Etat"));
}

// Captions show as they stand: a "&" in an account key is no access key.
void DlgSelekt::setWahl1(const QString& caption) {
  // Doubling each ampersand shows it literally. For example, the caption A&B is set as A&&B and
  // displayed as A&B.
  control(u"RBDWAHL1")->setText(QString(caption).replace(QStringLiteral("&"), QStringLiteral("&&")));
}
void DlgSelekt::setWahl2(const QString& caption) {
  control(u"RBDWAHL2")->setText(QString(caption).replace(QStringLiteral("&"), QStringLiteral("&&")));
}
void DlgSelekt::setWahl3(const QString& caption) {
  control(u"RBDWAHL3")->setText(QString(caption).replace(QStringLiteral("&"), QStringLiteral("&&")));
}

QString DlgSelekt::wahl() const { return m_group->value().toString(); }

}  // namespace vz
