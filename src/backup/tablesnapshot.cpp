/*
 * Takes a snapshot of a data or report folder by copying its files into a target folder.
 * backupFiles picks the names to copy, and snapshotFolder pairs each table with its index and memo
 * files. Each file is copied with verification by copyOne, which records the copy in the snapshot.
 * The first failure stops the snapshot with a German message and ok false; files copied before it
 * stay listed in files.
 */
#include "backup/tablesnapshot.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include "core/schooldata.h"
#include "core/schooltree.h"
#include "core/sidefiles.h"
#include "data/maintenancelock.h"
#include "platform/base/error.h"
#include "platform/db/dbserver.h"

namespace vz {

namespace {

// Both helpers lowercase their result, so "KASSE.DBF" and "kasse.cdx" count as the same table.
QString baseOf(const QString& name) { return QFileInfo(name).completeBaseName().toLower(); }
QString extOf(const QString& name) { return QFileInfo(name).suffix().toLower(); }

// A file is added to s.files only after its copy has been verified.
bool copyOne(const QString& folder, const QString& target, const QString& name, TableSnapshot& s) {
  QString error;
  if (!copyFileVerified(folder + name, target + name, &error)) {
    s.error = QStringLiteral("Die Datei %1 kann nicht gesichert werden.\r\n%2").arg(name, error);
    return false;
  }
  s.files.push_back({name, target + name});
  return true;
}

}  // namespace

QStringList backupFiles(const QString& folder, BackupFolder kind, QString* error) {
  // The predicate marks names to leave out: the program's side files and names an archive cannot
  // hold.
  if (kind == BackupFolder::Reports)
    return zip::folderFiles(folder, [](const QString& name) { return isSideFile(name) || !zip::safeEntryName(name); });
  QStringList notFiles;
  const QStringList names = schoolDataFiles(folder, &notFiles);
  // Only the first unreadable file is named. The names are still returned, but snapshotFolder
  // stops as soon as error is set.
  if (error && !notFiles.isEmpty())
    *error = QStringLiteral(
                 "Die Datei %1 im Datenverzeichnis ist nicht lesbar: sie ist keine gewöhnliche Datei "
                 "(zum Beispiel eine Verknüpfung, deren Ziel fehlt).")
                 .arg(notFiles.first());
  return names;
}

TableSnapshot snapshotFolder(const QString& folderIn, const QString& targetIn, BackupFolder kind, int lockWaitMs) {
  TableSnapshot s;
  // Both folders get a trailing '/' so that folder + name forms a path.
  const QString folder = folderIn.endsWith(QLatin1Char('/')) ? folderIn : folderIn + QLatin1Char('/');
  const QString target = targetIn.endsWith(QLatin1Char('/')) ? targetIn : targetIn + QLatin1Char('/');
  const QStringList names = backupFiles(folder, kind, &s.error);
  if (!s.error.isEmpty()) return s;
  QuietTableErrors quiet;

  // A table's index and memo file go with it, under its lock.
  QSet<QString> companions;
  // A .cdx or .fpt file with the same base name as some .dbf becomes that table's companion. One
  // with no matching table stays a plain file and is copied as it stands.
  for (const QString& name : names)
    if (extOf(name) == QLatin1String("dbf"))
      for (const QString& other : names)
        if (baseOf(other) == baseOf(name) &&
            (extOf(other) == QLatin1String("cdx") || extOf(other) == QLatin1String("fpt")))
          companions.insert(other);

  for (const QString& name : names) {
    // Companions are skipped here and copied in their table's group, while the table's lock is
    // held.
    if (companions.contains(name)) continue;
    if (extOf(name) != QLatin1String("dbf")) {
      if (!copyOne(folder, target, name, s)) return s;
      continue;
    }
    QStringList group{name};
    for (const QString& other : names)
      if (companions.contains(other) && baseOf(other) == baseOf(name)) group.append(other);

    db::DbServer table(folder + name, db::OpenOptions(db::ShareMode::Shared));
    if (!table.used()) {
      // A sharing violation means another workstation holds the table for itself. The snapshot
      // fails rather than copy a table that may be changing.
      const bool inUse = table.status() && table.status()->osCode == oscode::kSharingViolation;
      if (inUse) {
        s.error = QStringLiteral(
                      "Die Tabelle %1 wird im Moment von einem anderen Arbeitsplatz gewartet.\r\n"
                      "Bitte später noch einmal versuchen.")
                      .arg(name);
        return s;
      }
      // No table this program can open (damaged, memo missing): kept as it stands.
      for (const QString& file : group)
        if (!copyOne(folder, target, file, s)) return s;
      continue;
    }
    // The lock is tried every 20 ms until lockWaitMs has passed; the default of 10000 allows about
    // 500 tries.
    QDeadlineTimer deadline(lockWaitMs);
    bool locked = table.fLock();
    while (!locked && !deadline.hasExpired()) {
      QThread::msleep(20);
      locked = table.fLock();
    }
    if (!locked) {
      s.error =
          QStringLiteral("Die Tabelle %1 ist im Moment gesperrt.\r\nBitte später noch einmal versuchen.").arg(name);
      return s;
    }
    for (const QString& file : group)
      if (!copyOne(folder, target, file, s)) return s;
    table.unlock();
  }
  // ok is set only after every name has been copied.
  s.ok = true;
  return s;
}

}  // namespace vz
