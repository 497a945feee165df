#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz::util {

// The windows of this folder's templates (no menu commands).
void registerCommands(gui::CommandRegistry& registry);

}  // namespace vz::util
