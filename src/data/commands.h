#pragma once

#include <functional>

namespace vz::gui {
class CommandRegistry;
}

namespace vz::data {

// The table check "FILECHECK", the reorganisation "REORGANISATION" (with the number of
// workstations logged on, from `userCount`).
void registerCommands(gui::CommandRegistry& registry, std::function<int()> userCount);

}  // namespace vz::data
