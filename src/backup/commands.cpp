#include "backup/commands.h"

#include "backup/backup.h"
#include "backup/dlgkopierziel.h"
#include "backup/dlgrestore.h"
#include "backup/restore.h"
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
  r.addWindow(QStringLiteral("dlgKopierziel_vo"), [](QWidget* o) { return new DlgKopierziel(o); });
  r.addWindow(QStringLiteral("dlgRestore_vo"), [](QWidget* o) { return new DlgRestore(o); });
}

}  // namespace vz
