#pragma once

class QWidget;

namespace vz::gui {
class CommandRegistry;
}

namespace vz {

// The user log: printed with a preview, then the offer to make it anew.
void protokoll(QWidget* shell);

// The main window's commands of the printouts ("PROTOKOLL"), the own-printouts window for the
// opener "AUSDRUCKE" and the windows of this folder's templates.
void registerPrintoutCommands(gui::CommandRegistry& registry);

// Every school's report directory gets the shipped definitions it lacks when the paths are set;
// the start installs this before it sets them.
void installReportDirectoryHook();

}  // namespace vz
