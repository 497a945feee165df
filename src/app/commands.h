#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz {

// Every subsystem's commands, openers and windows, in the order of building; the shell's last, so
// that what it plans for later subsystems leaves theirs alone.
void registerCommands(gui::CommandRegistry& registry);

}  // namespace vz
