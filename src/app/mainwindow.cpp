#include "app/mainwindow.h"

#include "app/commands.h"
#include "budget/budgetyears.h"
#include "shell/winshell.h"
#include "platform/gui/commandregistry.h"

namespace vz {

WinShell* createMainWindow() {
  registerCommands(gui::commands());
  WinShell::setRechnungsjahrSource(getRechnungsJahr);
  auto* shell = new WinShell;
  shell->resize(1024, 720);
  return shell;
}

gui::Menu* createMainMenu(gui::ShellWindow& shell) {
  auto* winShell = qobject_cast<WinShell*>(&shell);
  return winShell ? winShell->installMenu() : nullptr;
}

}  // namespace vz
