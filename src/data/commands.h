#pragma once

#include <functional>

namespace vz::gui {
class CommandRegistry;
}

namespace vz::data {

// The table check "FILECHECK", the reorganisation "REORGANISATION" (with the number of
// workstations logged on, from `userCount`) and the window of the adjusted tables.
void registerCommands(gui::CommandRegistry& registry, std::function<int()> userCount);

}  // namespace vz::data
