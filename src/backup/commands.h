#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz {

// The main window's BACKUP, BACKUP_ZIP, RESTORE and RESTORE_ZIP and the windows of this folder's
// templates; also sets the machine's one table of drive letters.
void registerBackupCommands(gui::CommandRegistry& registry);

}  // namespace vz
