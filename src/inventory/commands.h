#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz::inventory {

// The inventory window's opener (INVENTAR) and the window classes of the inventory templates.
void registerCommands(gui::CommandRegistry& registry);

}  // namespace vz::inventory
