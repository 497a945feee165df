#include "app/commands.h"

#include "backup/commands.h"
#include "budget/commands.h"
#include "budget/journalcommands.h"
#include "controls/commands.h"
#include "core/shellcommands.h"
#include "data/commands.h"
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

// The journal's and the suppliers window's print and export come from the printouts.
budget::JournalServices journalServices() {
  const auto print = [](PrintList list) {
    return [list](QWidget* window, db::DbServer* server) {
      PrintRequest request;
      request.owner = window;
      request.list = server;
      printList(list, request);
    };
  };
  return {getUserAnzahl, print(PrintList::Journal), print(PrintList::Suppliers), exportList};
}

}  // namespace

void registerCommands(gui::CommandRegistry& registry) {
  data::registerCommands(registry, getUserAnzahl);
  controls::registerCommands(registry);
  util::registerCommands(registry);
  users::registerCommands(registry);
  registerBackupCommands(registry);
  registerPrintoutCommands(registry);
  inventory::registerCommands(registry);
  update::registerCommands(registry);
  budget::registerCommands(registry);
  budget::registerJournalCommands(registry, journalServices());
  shell::registerCommands(registry);
}

}  // namespace vz
