#include "users/commands.h"

#include "platform/gui/commandregistry.h"
#include "platform/gui/shellwindow.h"
#include "users/dlgpasswort.h"
#include "users/dlgpwneu.h"
#include "users/logtable.h"
#include "users/workstation.h"

namespace vz::users {

void registerCommands(gui::CommandRegistry& r) {
  r.add(QStringLiteral("LOGAUS"), [](gui::ShellWindow&) { logAus(); });
  r.add(QStringLiteral("ABMELDUNG"), [](gui::ShellWindow& shell) {
    // The backup offer of the last workstation runs the backup once the program has one.
    std::function<void()> backup;
    if (shell.hasCommand(u"BACKUP")) backup = [&shell] { shell.runCommand(u"BACKUP"); };
    abmeldung(backup);
  });
  r.add(QStringLiteral("NEUPASSWORT"), [](gui::ShellWindow& shell) { neuPasswortCommand(&shell); });
  r.addWindow(QStringLiteral("dlgPasswort_vo"), [](QWidget* o) { return new DlgPasswort(o); });
  r.addWindow(QStringLiteral("dlgPWNeu_vo"), [](QWidget* o) { return new DlgPwNeu(o); });
}

}  // namespace vz::users
