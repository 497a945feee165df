/*
 * Registers the backup and restore commands and the dialog windows of this folder with the command
 * registry. Before that, it points the desk volumes at a single drive-letter table under the
 * product root.
 */
#include "backup/commands.h"

#include "backup/backup.h"
#include "backup/backupwnd.h"
#include "backup/dlgkopierziel.h"
#include "backup/dlgrestore.h"
#include "backup/oldbackup.h"
#include "backup/restore.h"
#include "backup/restorewnd.h"
#include "core/schooltree.h"
#include "platform/gui/shellwindow.h"
#include "platform/desk/volumes.h"
#include "platform/gui/commandregistry.h"

namespace vz {
namespace {

template <class R>
gui::CommandRegistry::Run onMainWindow(R (*run)(gui::ShellWindow&)) {
  return [run](gui::ShellWindow& shell) { run(shell); };
}

}  // namespace

void registerBackupCommands(gui::CommandRegistry& r) {
  // One letter table for the machine, beside the schools' folders.
  desk::setLetterFile(productRoot() + QStringLiteral("Laufwerke.txt"));
  r.add(QStringLiteral("BACKUP"), onMainWindow(&backup));
  r.add(QStringLiteral("BACKUP_ZIP"), onMainWindow(&backupZip));
  r.add(QStringLiteral("RESTORE"), onMainWindow(&restore));
  r.add(QStringLiteral("RESTORE_ZIP"), onMainWindow(&restoreZip));
  r.add(QStringLiteral("RESTORE_VERS3"), onMainWindow(&restoreVers3));
  r.add(QStringLiteral("RESTORE_DISK"), onMainWindow(&restoreDisk));
  r.add(QStringLiteral("RESTORE2"), onMainWindow(&restore2));
  r.add(QStringLiteral("BACKUP_DISK"), onMainWindow(&backupDisk));
  r.add(QStringLiteral("BACKUP_VERS3"), onMainWindow(&backupVers3));
  r.add(QStringLiteral("BACKUPDATUM"), onMainWindow(&backupDatum));
  // Each window name maps to a factory. The three windows whose constructors are shown pass these
  // same names to DialogWindow.
  r.addWindow(QStringLiteral("dlgTag_vo"), [](QWidget* o) { return new DlgTag(o); });
  r.addWindow(QStringLiteral("BackupWnd"), [](QWidget* o) { return new BackupWnd(o); });
  r.addWindow(QStringLiteral("RestoreWnd"), [](QWidget* o) { return new RestoreWnd(o); });
  r.addWindow(QStringLiteral("dlgKopierziel_vo"), [](QWidget* o) { return new DlgKopierziel(o); });
  r.addWindow(QStringLiteral("dlgRestore_vo"), [](QWidget* o) { return new DlgRestore(o); });
}

}  // namespace vz
