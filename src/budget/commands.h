#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz::budget {

// The budget window "ETAT" and the windows of the budget's dialog templates.
void registerCommands(gui::CommandRegistry& registry);

}  // namespace vz::budget
