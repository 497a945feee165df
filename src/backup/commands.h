#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz {

// The main window's BACKUP, BACKUP_ZIP, RESTORE and RESTORE_ZIP, the older versions' RESTORE_VERS3,
// RESTORE_DISK and RESTORE2 (the 1.8 import) and the windows of this folder's templates; also sets the machine's one
// table of drive letters.
void registerBackupCommands(gui::CommandRegistry& registry);

}  // namespace vz
