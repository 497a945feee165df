#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/zipengine/folderzip.h"

namespace vz {

// A copy of a data folder's files in which every table is whole. Other workstations may go on
// working while a backup runs, so a table file is not simply read: each table is opened shared
// and its file lock taken (which waits for record locks held for a write or an append to be
// given back and keeps new ones out), and the table, its index and its memo file are copied
// while the lock is held; then the lock is given back at once. Files that are no tables (the
// settings, the error log) are copied as they stand: they are only ever replaced by rename.
// Side files and subfolders are not copied.
struct TableSnapshot {
  bool ok = false;
  QString error;                        // German, for a message box
  std::vector<zip::EntrySource> files;  // the copies, named as in the data folder
};

// Which folder a backup reads: the data folder holds the school's data (core/schooldata.h) and
// other programs' files beside them, the report folder the school's printouts.
enum class BackupFolder { Data, Reports };

// The files of a folder that a backup holds, sorted by name. Of the data folder the school's data
// files (a table that is a link to a file elsewhere is read there); of the report folder the plain
// files directly in it whose names an archive can hold (another program's hidden files, names
// with ":", links and the program's side files stay out). `error` gets, in German, a file of the
// school's data that cannot be read (a link to nothing): no backup may pass it over.
QStringList backupFiles(const QString& folder, BackupFolder kind = BackupFolder::Data, QString* error = nullptr);

// Copies the files of `folder` into the existing folder `target`. A table that stays locked
// longer than `lockWaitMs` fails the snapshot.
TableSnapshot snapshotFolder(const QString& folder, const QString& target, BackupFolder kind = BackupFolder::Data,
                             int lockWaitMs = 10000);

}  // namespace vz
