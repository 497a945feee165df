#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

#include "backup/tablesnapshot.h"
#include "platform/zipengine/folderzip.h"

namespace vz {

class BusyBox;
namespace gui {
class ShellWindow;
}

// The backup of the data and report directories into two archives on a drive the user chooses,
// in one of seven weekday slots:
//
//   <drive>/QX-Backups/VU-Zire/<Wochentag>.QXKE/__BACKUP.QXKE          date, time, letter, version
//   <drive>/QX-Backups/VU-Zire/<Wochentag>.QXKE/__SCHULE.QXKE          the school, "001" … "005"
//   <drive>/QX-Backups/VU-Zire/<Wochentag>.QXKE/Daten/VUZire_Daten.zip  + Stand.txt
//   <drive>/QX-Backups/VU-Zire/<Wochentag>.QXKE/Report/VUZire_Report.zip + Stand.txt
//
// That is school 001's place. Several schools on one computer share the drives, so each other
// school keeps its slots in a folder of its own inside it ("QX-Backups/VU-Zire/Schule002/
// <Wochentag>.QXKE/"): no school's backup replaces another's.
//
// Both archives are written and checked under temporary names before either replaces the
// slot's archive; only when every archive of the run is in place are the stamps, the slot's info
// file and VUZIRE.INI [Sicherheitskopie] written. A run that fails or writes nothing says so and
// leaves the slot and the settings as they were.

// "Montag" … "Sonntag" for 1 … 7 (Qt's day of the week).
QString weekdayName(int dayOfWeek);
// The folder of a school's weekday slots on the drive folder `root` (ending with "/").
QString backupBase(const QString& root, const QString& school);
// The slot folder of a weekday of the running school (core/schooltree.h currentSchool()) on the
// drive folder `root`, found in any case.
QString slotFolder(const QString& root, int dayOfWeek);
// The school a slot folder belongs to, as its school file says; a slot with an info file and
// without a school file was written before schools were told apart and is school 001's. Empty
// when the folder is no slot (no info file).
inline constexpr const char* kSlotSchoolFile = "__SCHULE.QXKE";
QString slotSchool(const QString& slot);
// The info file's text: "DD.MM.YYYY" + "HH:MM:SS" + letter + version.
QString slotInfoText(const QDateTime& start, const QString& letter, const QString& version);

// The archive password of the school: QXuser.INI [Sicherheitskopie] Kennwort in the data
// directory; empty for archives without encryption.
QString archivePassword();

// The command BACKUP: marks ISBACKUP, then runs BACKUP_ZIP.
void backup(gui::ShellWindow& shell);
// The backup run; true when both archives (or the one with files) were written.
bool backupZip(gui::ShellWindow& shell);
// Zips the folder into the archive under the busy box ("<busyText> Bitte warten..."); an empty
// password takes the school's archive password. Tables are copied whole under their locks first;
// `kind` says which files of the folder go in (tablesnapshot.h).
zip::ZipOutcome zippen(const QString& folder, const QString& archive, const QString& password, const QString& busyText,
                       BackupFolder kind = BackupFolder::Data);
// Opens the busy box of the backup and restore runs ("<busyText> Bitte warten..."); null when the
// user interface has none.
std::unique_ptr<BusyBox> showBackupBusy(const QString& busyText);

// The clock of the runs (tests set a fixed one; empty: the system clock).
void setBackupClock(std::function<QDateTime()> clock);
QDateTime backupNow();

}  // namespace vz
