/*
 * Fills the start's hooks with the main window's part, and installRuntime keeps the hook it
 * replaces and calls it first. The other hooks capture `shell` by reference, so it must outlive
 * them. showShell and installMenu do nothing before createShell has run.
 */
#include "core/shellhooks.h"

#include <QApplication>

#include "core/dlgerror.h"
#include "core/winshell.h"

namespace vz {

void addShellHooks(StartHooks& hooks, std::unique_ptr<WinShell>& shell) {
  hooks.installRuntime = [before = hooks.installRuntime] {
    if (before) before();
    installProgramErrorHandler();
  };
  hooks.createShell = [&shell] { shell = std::make_unique<WinShell>(); };
  hooks.showShell = [&shell](bool maximized) {
    if (!shell) return;
    if (maximized)
      shell->showMaximized();
    else
      shell->show();
  };
  hooks.installMenu = [&shell] {
    if (!shell) return;
    shell->installMenu();
    shell->putMenu();
  };
  hooks.runMainLoop = [] { return QApplication::exec(); };
}

}  // namespace vz
