/*
 * Builds the command registry by calling each subsystem's registration function in a fixed order.
 * The budget journal is the one subsystem that gets extra wiring: a services bundle assembled here
 * connects it to the workstation count, the printouts' list export and two shell callbacks.
 */
#include "app/commands.h"

#include "backup/commands.h"
#include "budget/commands.h"
#include "budget/journalcommands.h"
#include "controls/commands.h"
#include "shell/shellcommands.h"
#include "shell/winshell.h"
#include "data/commands.h"
#include "printouts/designercommands.h"
#include "printouts/printoutcommands.h"
#include "printouts/printprotocol.h"
#include "printouts/spreadsheetexport.h"
#include "inventory/commands.h"
#include "update/commands.h"
#include "util/commands.h"
#include "users/commands.h"
#include "users/workstation.h"

namespace vz {

namespace {

// The journal's export comes from the printouts.
budget::JournalServices journalServices() {
  // Each call returns a fresh bundle. The two shell callbacks test the shell's concrete type at
  // call time, not when the bundle is built.
  budget::JournalServices services;
  services.userCount = activeWorkstationCount;
  services.exportList = exportList;
  services.yearWindows = [](gui::ShellWindow& shell) {
    // If the shell is not a WinShell, yearWindows reports 0 and putMenu does nothing.
    auto* s = dynamic_cast<WinShell*>(&shell);
    return s ? s->yearWindows() : 0;
  };
  services.putMenu = [](gui::ShellWindow& shell) {
    if (auto* s = dynamic_cast<WinShell*>(&shell)) s->putMenu();
  };
  return services;
}

}  // namespace

void registerCommands(gui::CommandRegistry& registry) {
  // The data commands and the journal share the same workstation-count function, so both see the
  // same count of active users.
  data::registerCommands(registry, activeWorkstationCount);
  controls::registerCommands(registry);
  util::registerCommands(registry);
  users::registerCommands(registry);
  registerBackupCommands(registry);
  registerPrintoutCommands(registry);
  registerDesignerCommands(registry);
  inventory::registerCommands(registry);
  update::registerCommands(registry);
  budget::registerCommands(registry);
  // The journal registers after the plain budget commands, using the services bundle assembled
  // above.
  budget::registerJournalCommands(registry, journalServices());
  shell::registerCommands(registry);
}

}  // namespace vz
