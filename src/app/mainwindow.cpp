#include "app/mainwindow.h"

#include "backup/backup.h"
#include "budget/budgetyears.h"
#include "core/winshell.h"
#include "data/filecheck.h"
#include "data/reorganisation.h"
#include "users/dlgpwneu.h"
#include "users/logtable.h"
#include "users/workstation.h"

namespace vz {

namespace {
void registerCommands() {
  WinShell::registerCommand(QStringLiteral("LOGAUS"), [](WinShell&) { logAus(); });
  // The last workstation's log-off offers the backup (VUZIRE.INI [Setup] Backup = "1").
  WinShell::registerCommand(QStringLiteral("ABMELDUNG"),
                            [](WinShell& shell) { abmeldung([&shell] { shell.runCommand(u"BACKUP"); }); });
  WinShell::registerCommand(QStringLiteral("NEUPASSWORT"), [](WinShell& shell) { neuPasswortCommand(&shell); });
  WinShell::registerCommand(QStringLiteral("FILECHECK"), [](WinShell&) { fileCheck(); });
  WinShell::registerCommand(QStringLiteral("REORGANISATION"), [](WinShell&) { reorganisation(getUserAnzahl()); });
  WinShell::setRechnungsjahrSource(getRechnungsJahr);
  registerBackupCommands();
}
}  // namespace

WinShell* createMainWindow() {
  registerCommands();
  auto* shell = new WinShell;
  shell->resize(1024, 720);
  return shell;
}

gui::Menu* createMainMenu(gui::ShellWindow& shell) {
  auto* winShell = qobject_cast<WinShell*>(&shell);
  return winShell ? winShell->installMenu() : nullptr;
}

}  // namespace vz
