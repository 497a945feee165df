/*
 * Registers the users module's commands and window factories in the shell's command registry.
 * Command handlers receive the shell window. Window factories receive the owner widget and return
 * a new dialog for the named window resource.
 */
#include "users/commands.h"

#include "platform/gui/commandregistry.h"
#include "platform/gui/shellwindow.h"
#include "platform/gui/dispatch.h"
#include "users/benutzerinfo.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"
#include "users/hotline.h"
#include "users/logtable.h"
#include "users/netz.h"
#include "users/setup.h"
#include "users/workstation.h"

namespace vz::users {

void registerCommands(gui::CommandRegistry& r) {
  r.add(QStringLiteral("LOGAUS"), [](gui::ShellWindow&) { logAus(); });
  r.add(QStringLiteral("ABMELDUNG"), [](gui::ShellWindow& shell) {
    // The backup offer of the last workstation runs the backup once the program has one.
    std::function<void()> backup;
    // The backup action is set only when the shell offers BACKUP; otherwise abmeldung gets an
    // empty function. The lambda holds the shell by reference.
    if (shell.hasCommand(u"BACKUP")) backup = [&shell] { shell.runCommand(u"BACKUP"); };
    abmeldung(backup);
  });
  r.add(QStringLiteral("NEUPASSWORT"), [](gui::ShellWindow& shell) { neuPasswortCommand(&shell); });
  r.addWindow(QStringLiteral("dlgPasswort_vo"), [](QWidget* o) { return new DlgPasswort(o); });
  r.addWindow(QStringLiteral("dlgPWNeu_vo"), [](QWidget* o) { return new DlgPwNeu(o); });

  // The shell's openers SETUP, NETZ and BENUTZERINFO create these classes; the inventory window's
  // "&Hotline" creates HOTLINE.
  gui::WindowClasses::add<Setup>(QStringLiteral("SETUP"));
  gui::WindowClasses::add<Netz>(QStringLiteral("NETZ"));
  gui::WindowClasses::add<BenutzerInfo>(QStringLiteral("BENUTZERINFO"));
  gui::WindowClasses::add<Hotline>(QStringLiteral("HOTLINE"));
  // HOTLINE is also registered as an opener that names the HOTLINE window class added above.
  r.addOpener(QStringLiteral("HOTLINE"), QStringLiteral("HOTLINE"));
  // These factories map each window resource name, including the tab pages of Setup and Netz, to
  // the class that builds it.
  r.addWindow(QStringLiteral("Setup_vo"), [](QWidget* o) { return new Setup(o); });
  r.addWindow(QStringLiteral("TabControl1_Page1"), [](QWidget* o) { return new TabControl1_Page1(o); });
  r.addWindow(QStringLiteral("TabControl1_Page2"), [](QWidget* o) { return new TabControl1_Page2(o); });
  r.addWindow(QStringLiteral("TabControl1_Page3"), [](QWidget* o) { return new TabControl1_Page3(o); });
  r.addWindow(QStringLiteral("NETZ_VO"), [](QWidget* o) { return new Netz(o); });
  r.addWindow(QStringLiteral("NetzTabControl_Page1"), [](QWidget* o) { return new NetzTabControl_Page1(o); });
  r.addWindow(QStringLiteral("NetzTabControl_Page2"), [](QWidget* o) { return new NetzTabControl_Page2(o); });
  r.addWindow(QStringLiteral("BenutzerInfo_vo"), [](QWidget* o) { return new BenutzerInfo(o); });
  r.addWindow(QStringLiteral("wDlgHotline"), [](QWidget* o) { return new Hotline(o); });
}

}  // namespace vz::users
