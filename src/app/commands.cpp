#include "app/commands.h"

#include "controls/commands.h"
#include "shell/shellcommands.h"
#include "data/commands.h"
#include "users/commands.h"
#include "users/workstation.h"

namespace vz {

void registerCommands(gui::CommandRegistry& registry) {
  data::registerCommands(registry, getUserAnzahl);
  controls::registerCommands(registry);
  users::registerCommands(registry);
  shell::registerCommands(registry);
}

}  // namespace vz
