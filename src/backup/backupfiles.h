#pragma once

#include <QString>
#include <QStringList>

namespace vz {

// The files of a data folder that a restore may bring back: the ten tables with their indexes
// and memo files, the budget years' copies ("2024_1.DBF", "2024_2.DBF"), the workstation logs
// ("QX1LOG.DBF" … "QX5LOG.DBF"), the shared settings "QXuser.INI", the error log "Fehler.log" and
// the information file "__BACKUP.QXK" of a version-3 backup
// (names in any case). Anything else a backup holds (a user's file, a folder's name such as the
// safety copy's) stays out of the data folder.
bool isBackupFileName(const QString& name);
// Whether the name is one of those tables (not an index, memo, log or setting).
bool isBackupTableName(const QString& name);

// The names of `names` that are no backup file names.
QStringList unknownBackupNames(const QStringList& names);

// Before new files replace the live data: drops from `names` what is no backup file name (it
// stays in the staging folder and goes with it), and opens every table of the rest in `staging`
// with its index, read only. Empty when all of them open, else the German reason.
QString admitStagedFiles(const QString& staging, QStringList& names);

}  // namespace vz
