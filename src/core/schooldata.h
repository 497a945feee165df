#pragma once

#include <QString>
#include <QStringList>

namespace vz {

// What a school's data in its data directory are: the one list that the backup, the restore and
// the move to another data directory go by. It holds the ten tables with their indexes and memo
// files, the budget years' copies ("2024_1.DBF", "2024_2.DBF"), the workstation logs
// ("QX1LOG.DBF" … "QX5LOG.DBF"), the shared settings "QXuser.INI", the program password
// "Passwort.ini", the error log "Fehler.log" and the information file "__BACKUP.QXK" that a
// version-3 restore brings along (names in any case). Everything else in the folder is no data of
// the school: another program's files (a file manager's ".directory", an office suite's
// ".~lock.…#"), the program's side files (sidefiles.h), subfolders.

inline constexpr const char* kPasswordFileName = "Passwort.ini";

// The ten tables under the names a new one is created with, in the order of the table check
// (whose list in data/tables.h names the same tables with their classes).
QStringList schoolTableNames();

// Whether `name` (a plain file name, no path) is one of the school's data files.
bool isSchoolDataFile(const QString& name);
// Whether `name` is one of the school's tables (not an index, memo, log or setting).
bool isSchoolTableFile(const QString& name);

// The school's data files directly in `folder`, sorted by name: regular files and links to
// regular files (a table may be a link to a file elsewhere; whoever reads it reads that file).
// Names of the list that are something else there (a link to nothing or to a folder, a folder,
// a device) go to `notFiles`: they cannot be read and must not be passed over in silence.
QStringList schoolDataFiles(const QString& folder, QStringList* notFiles = nullptr);

}  // namespace vz
