#pragma once

#include <functional>

class QWidget;

namespace vz {
namespace gui {
class CommandRegistry;
}
namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}
}  // namespace vz

namespace vz::gui {
class ShellWindow;
}

namespace vz::budget {

// What the journal and the year commands take from subsystems built after the budget: the
// number of logged-on workstations and the spreadsheet export. A missing one leaves its button or
// command off.
struct JournalServices {
  std::function<int()> userCount;
  std::function<void(QWidget* window, grid::DataBrowser* grid)> exportList;
  // The main window's count of open budget, bookings and journal windows, and its menu captions
  // with the active year.
  std::function<int(gui::ShellWindow& shell)> yearWindows;
  std::function<void(gui::ShellWindow& shell)> putMenu;
};

// The journal "DTAJOURNAL", the suppliers window "DTALIEFERANT", the year commands JAHRNEU,
// JAHRWAHL, JAHRKILL, JAHRSETZEN, JAHRABGLEICH and the year list "dlgKillJahr_vo".
void registerJournalCommands(gui::CommandRegistry& registry, const JournalServices& services);

}  // namespace vz::budget
