/*
 * Renames a folder and then verifies that every file and subfolder arrived with its size,
 * repairing a rename that reported success but lost entries. The tree below the source is recorded
 * first. After the rename the new location is recorded again and compared against it. Missing
 * folders are recreated and missing regular files are renamed one by one from where they remain.
 * The leftover empty folders at the old name are then removed. A second comparison decides between
 * Done and Incomplete, and the reason text is written only when the caller passes `why`.
 */
#include "platform/base/foldermove.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/base/filesync.h"
#include "platform/base/syserror.h"

namespace vz {
namespace {

QString withoutSlash(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

// Every file and folder below `dir` (links neither listed nor followed), by relative path; a
// folder's size is -1.
QMap<QString, qint64> contents(const QString& dir) {
  QMap<QString, qint64> out;
  QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    out.insert(QDir(dir).relativeFilePath(info.filePath()), info.isDir() ? -1 : info.size());
  }
  return out;
}

QStringList missingFrom(const QMap<QString, qint64>& before, const QMap<QString, qint64>& after) {
  QStringList missing;
  for (auto it = before.begin(); it != before.end(); ++it)
    if (!after.contains(it.key()) || after[it.key()] != it.value()) missing << it.key();
  return missing;
}

bool isPlainFile(const QString& path) {
  struct stat st {};
  // lstat is used so that a link is never taken for the file it points to.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Folders left empty below `dir`, deepest first, and `dir` itself when empty: rmdir removes none
// that still holds anything.
void removeEmptyFolders(const QString& dir) {
  QStringList folders;
  QDirIterator it(dir, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) folders << it.next();
  // A subfolder's path is longer than its parent's, so sorting by length downwards empties
  // children before their parents are tried.
  std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& f : folders) QDir().rmdir(f);
  QDir().rmdir(dir);
}

int renameFolder(const QString& from, const QString& to, bool noReplace, bool* targetExists) {
  const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
  // Without noReplace, rename may replace an existing empty target folder.
  if (!noReplace) return ::rename(a.constData(), b.constData()) == 0 ? 0 : errno;
  if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS means the file system or kernel lacks the flag. Every other error is final.
  if (errno != EINVAL && errno != ENOSYS) {
    *targetExists = errno == EEXIST || errno == ENOTEMPTY;
    return errno;
  }
  // File systems without the flag: a plain rename, which must not land on an existing folder.
  struct stat st {};
  if (::lstat(b.constData(), &st) == 0) {
    *targetExists = true;
    return EEXIST;
  }
  return ::rename(a.constData(), b.constData()) == 0 ? 0 : errno;
}

}  // namespace

FolderMove moveFolderKeepingFiles(const QString& fromIn, const QString& toIn, bool noReplace, QString* why,
                                  bool* targetExists) {
  const QString from = withoutSlash(fromIn), to = withoutSlash(toIn);
  bool exists = false;
  if (targetExists) *targetExists = false;
  // The tree is recorded before the rename, since after it the old name may hold nothing.
  const QMap<QString, qint64> before = contents(from);
  // renameFolder returns 0 on success, else an errno value that becomes the German reason.
  if (const int err = renameFolder(from, to, noReplace, &exists); err != 0) {
    if (targetExists) *targetExists = exists;
    if (why) *why = systemErrorText(err);
    return FolderMove::NotMoved;
  }
  // Flushing the parent of the target makes the new name itself durable.
  flushFolder(QFileInfo(to).absolutePath());
  QStringList missing = missingFrom(before, contents(to));
  if (missing.isEmpty()) return FolderMove::Done;

  // The rename left files behind: each goes over by itself from where it still lies.
  QSet<QString> touched;
  for (const QString& name : std::as_const(missing)) {
    const QString source = from + QLatin1Char('/') + name, target = to + QLatin1Char('/') + name;
    // Names come in QMap key order, so a folder precedes the entries below it. A recorded size
    // below zero marks a folder, which only needs creating.
    if (before[name] < 0) {
      QDir().mkpath(target);
    } else if (isPlainFile(source) && QDir().mkpath(QFileInfo(target).absolutePath())) {
      ::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData());
      touched.insert(QFileInfo(target).absolutePath());
    }
  }
  for (const QString& folder : std::as_const(touched)) flushFolder(folder);
  // Cleanup happens only while the old name is still a real folder and not a link.
  if (QFileInfo(from).isDir() && !QFileInfo(from).isSymLink()) removeEmptyFolders(from);
  missing = missingFrom(before, contents(to));
  if (missing.isEmpty()) return FolderMove::Done;
  if (why) {
    // Files first: a folder that is missing says less.
    std::stable_partition(missing.begin(), missing.end(), [&](const QString& name) { return before[name] >= 0; });
    QStringList shown = missing.mid(0, 5);
    // At most five names are listed: 7 missing show five and "…". The counts compare all missing
    // entries with all entries recorded before.
    if (missing.size() > shown.size()) shown << QStringLiteral("…");
    *why = QStringLiteral("nach dem Umbenennen in %1 fehlen %2 von %3 Dateien und Ordnern (%4)")
               .arg(QDir::toNativeSeparators(to))
               .arg(missing.size())
               .arg(before.size())
               .arg(shown.join(QStringLiteral(", ")));
  }
  return FolderMove::Incomplete;
}

}  // namespace vz
