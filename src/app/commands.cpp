#include "app/commands.h"

#include "backup/commands.h"
#include "budget/commands.h"
#include "controls/commands.h"
#include "shell/shellcommands.h"
#include "data/commands.h"
#include "printouts/designercommands.h"
#include "printouts/printoutcommands.h"
#include "inventory/commands.h"
#include "update/commands.h"
#include "util/commands.h"
#include "users/commands.h"
#include "users/workstation.h"

namespace vz {

void registerCommands(gui::CommandRegistry& registry) {
  data::registerCommands(registry, getUserAnzahl);
  controls::registerCommands(registry);
  util::registerCommands(registry);
  users::registerCommands(registry);
  registerBackupCommands(registry);
  registerPrintoutCommands(registry);
  registerDesignerCommands(registry);
  inventory::registerCommands(registry);
  update::registerCommands(registry);
  budget::registerCommands(registry);
  shell::registerCommands(registry);
}

}  // namespace vz
