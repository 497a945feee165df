#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz::shell {

// The main window's own commands and openers and the windows of its templates.
void registerCommands(gui::CommandRegistry& registry);

}  // namespace vz::shell
