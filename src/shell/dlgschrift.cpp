/*
 * Builds the large-fonts warning in the shared red style and checks the registry for large screen
 * fonts.
 */
#include "shell/dlgschrift.h"

#include <QSysInfo>

#include "core/class_registry.h"
#include "shell/dlgmsi.h"
#include "platform/gui/helpdisplay.h"

namespace vz {

DlgSchrift::DlgSchrift(QWidget* owner)
    : DialogWindow(owner, u"dlgSchrift"), m_help(new gui::HelpDisplay(QStringLiteral("VUZire.hlp"), this)) {
  paintWarningRed(*this);
}

void DlgSchrift::pshHilfe() { m_help->show(helpTopic()); }

bool checkSchrift(const QString& osName) {
  Class_Hklm hklm;
  // Branches on the product name. Names beginning "Windows NT" or "Windows 20" read the font entry
  // of the current hardware profile, and every other name reads the display settings.
  if (osName.startsWith(QLatin1String("Windows NT")) || osName.startsWith(QLatin1String("Windows 20"))) {
    hklm.createKey(QStringLiteral("System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts"));
    hklm.setWorking_Subkey(QStringLiteral("System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts"));
    return hklm.getString(QString(), QStringLiteral("Fonts.Fon")) == QLatin1String("8514sys.fon");
  }
  // Both logical resolutions must read exactly "120"; if either one differs, the answer is false.
  hklm.createKey(QStringLiteral("Config\\0001\\Display\\Settings"));
  hklm.setWorking_Subkey(QStringLiteral("Config\\0001\\Display\\Settings"));
  return hklm.getString(QString(), QStringLiteral("DPILogicalX")) == QLatin1String("120") &&
         hklm.getString(QString(), QStringLiteral("DPILogicalY")) == QLatin1String("120");
}

// Passes the system's product name to the other overload, so a name that does not start with
// "Windows NT" or "Windows 20" takes the display-settings branch.
bool checkSchrift() { return checkSchrift(QSysInfo::prettyProductName()); }

}  // namespace vz
