#include "app/commands.h"

#include "controls/commands.h"
#include "core/shellcommands.h"
#include "data/commands.h"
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
  inventory::registerCommands(registry);
  update::registerCommands(registry);
  shell::registerCommands(registry);
}

}  // namespace vz
