#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz::shell {

// The main window's own commands and openers, the windows of its templates, and the menu's
// commands that later subsystems bring (planned until they register them).
void registerCommands(gui::CommandRegistry& registry);

}  // namespace vz::shell
