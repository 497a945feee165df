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

// The files of a folder that a backup holds: the plain files directly in it, lock files and the
// program's other side files (core/sidefiles.h) left out, sorted by name.
QStringList backupFiles(const QString& folder);

// Copies the files of `folder` into the existing folder `target`. A table that stays locked
// longer than `lockWaitMs` fails the snapshot.
TableSnapshot snapshotFolder(const QString& folder, const QString& target, int lockWaitMs = 10000);

}  // namespace vz
