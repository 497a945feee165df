#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz::controls {

// The windows of the controls' templates (calendar, calculator, progress and notice boxes, the
// list of adjusted tables).
void registerCommands(gui::CommandRegistry& registry);

}  // namespace vz::controls
