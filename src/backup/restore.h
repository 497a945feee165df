#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/sidefiles.h"
#include "platform/base/uiservice.h"

namespace vz {

namespace gui {
class ShellWindow;
}

// Bringing the data directory back from a backup's data archive. Nothing of the live data is
// touched until the whole archive has been checked and unpacked beside it:
//   1. every entry's name is checked (plain file names only) and its data read back (CRC);
//   2. every table of the data directory is opened exclusively and held to the end, so no
//      window and no workstation works on the tables meanwhile;
//   3. the archive is unpacked into a staging folder inside the data directory (same file
//      system, so the swap below is a rename); QXuser.INI gets the live [Benutzer] and
//      [Netzbetrieb] sections, because who is logged on now is no matter of the backup; only
//      the school's data go on (core/schooldata.h), and every table among them must open
//      with its index, else the restore is refused with the reason;
//   4. each live file of the same name (any case) moves into a safety folder and the restored
//      file takes its place, under a journal that a start after a cut-off run finishes or undoes;
//      on any failure every step is undone in reverse order;
//   5. the safety copy is kept as the folder "Vor_Einlesen" in the data directory (the one of an
//      earlier restore goes), the staging folder is removed. When files could not be put back
//      after a failure, the staging and the safety folder stay and the outcome names them.
// Files of the data directory that the archive does not hold stay as they are, and so do the
// program's side files (core/sidefiles.h): one of that name in the new files is not taken over.
struct RestoreOutcome {
  bool ok = false;
  QString error;     // German, for a message box
  QStringList left;  // after a failure: live files that could not be put back (error says where)
  QString keptIn;    // the folder that holds the old files when they are not where they belong
  QString note;      // after success: what the user must know (the safety copy kept elsewhere)
  // After success: the copy of the old data in "Vor_Einlesen" lacks files (the note names them).
  bool keptIncomplete = false;
  QString linked;  // after success: each live file that was a symbolic link and where the link went
  // The lines after a successful restore's first line: the note, then the linked files.
  QString doneLines() const {
    QString lines;
    for (const QString& part : {note, linked})
      if (!part.isEmpty()) lines += QStringLiteral("\r\n") + part;
    return lines;
  }
  // The last line of a failure's box: the data are unchanged, unless files were left.
  QString unchangedLine() const {
    return left.isEmpty() ? QStringLiteral("\r\nDie Daten sind unverändert.") : QString();
  }
};

struct RestoreHooks {
  // Called before each file of the archive takes its place; false fails the restore there.
  std::function<bool(const QString& name)> beforeSwap;
  std::function<void(double fraction)> progress;
};

RestoreOutcome restoreArchive(const QString& archive, const QString& dataDir, const QString& password,
                              const RestoreHooks& hooks = {});

// Puts the new files into the (empty) staging folder and names them (plain file names); false
// with a German error when they cannot all be had.
inline const QString kRestoreJob = QStringLiteral("Das Einlesen der Sicherheitskopie");
using StageFill = std::function<bool(const QString& staging, QStringList& names, QString& error)>;
// Steps 2 to 5 above for files that `fill` provides (an archive, a folder of copies, converted
// tables). `dropNames` are live files that go into the safety copy without a successor (indexes
// that no longer fit the new tables). The swap is journalled (core/fileswap.h); `job` names it in
// the message of a start that finds it cut off.
RestoreOutcome restoreThroughStaging(const QString& dataDir, const StageFill& fill, const RestoreHooks& hooks = {},
                                     const QStringList& dropNames = {}, const QString& job = kRestoreJob);

// The command RESTORE: marks ISBACKUP, then runs RESTORE_ZIP.
void restore(gui::ShellWindow& shell);
// The restore run; true when the data were restored.
bool restoreZip(gui::ShellWindow& shell);
// Restores the archive into the data directory under the busy box ("<busyText> Bitte warten...").
RestoreOutcome unzippen(const QString& archive, const QString& dataDir, const QString& password,
                        const QString& busyText);

// Question box with Yes, No and Cancel and the stop icon; caption "Choose" when none is given,
// defaultButton 1 … 3 for Yes, No, Cancel. The answer as the box gives it.
MsgAnswer utlMessageYesNoCancel(const QString& text, const QString& caption = QString(), int defaultButton = 1);

// The budget-window refusal of backup and restore ("Anlegen" / "Einlesen"); true when refused.
bool refuseWhileBudgetWindowsOpen(const char* action);

}  // namespace vz
