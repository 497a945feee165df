/*
 * Builds the main window. createMainWindow first registers each subsystem's commands with WinShell
 * under their command names and sets the source of the budget year, then creates and sizes the
 * window. createMainMenu installs the menu only when the shell it gets is a WinShell.
 */
#include "app/mainwindow.h"

#include "budget/budgetyears.h"
#include "core/winshell.h"
#include "data/filecheck.h"
#include "data/reorganisation.h"
#include "printouts/designercommands.h"
#include "users/dlgpwneu.h"
#include "users/logtable.h"
#include "users/workstation.h"

namespace vz {

namespace {
void registerCommands() {
  WinShell::registerCommand(QStringLiteral("LOGAUS"), [](WinShell&) { logAus(); });
  WinShell::registerCommand(QStringLiteral("ABMELDUNG"), [](WinShell& shell) {
    // The backup offer of the last workstation runs the backup once the program has one.
    std::function<void()> backup;
    // Whether BACKUP exists is asked at the moment of log-off; without it, backup stays empty and
    // abmeldung gets nothing to run.
    if (shell.hasCommand(u"BACKUP")) backup = [&shell] { shell.runCommand(u"BACKUP"); };
    abmeldung(backup);
  });
  WinShell::registerCommand(QStringLiteral("NEUPASSWORT"), [](WinShell& shell) { neuPasswortCommand(&shell); });
  WinShell::registerCommand(QStringLiteral("FILECHECK"), [](WinShell&) { fileCheck(); });
  // The reorganisation gets the current user count from getUserAnzahl.
  WinShell::registerCommand(QStringLiteral("REORGANISATION"), [](WinShell&) { reorganisation(getUserAnzahl()); });
  registerDesignerCommands();
  WinShell::setRechnungsjahrSource(getRechnungsJahr);
}
}  // namespace

WinShell* createMainWindow() {
  // Registration runs before the window exists, and again on every call.
  registerCommands();
  auto* shell = new WinShell;
  shell->resize(1024, 720);
  return shell;
}

gui::Menu* createMainMenu(gui::ShellWindow& shell) {
  auto* winShell = qobject_cast<WinShell*>(&shell);
  // Any other ShellWindow gets no menu, and the call returns nullptr.
  return winShell ? winShell->installMenu() : nullptr;
}

}  // namespace vz
