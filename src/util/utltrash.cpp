/*
 * Implements the home trash and the file helpers it needs. put writes an info record under a free
 * name, then moves the item into files/ with utlMovePath; restore reads the record's Path line and
 * moves the item back. utlMovePath tries a rename first and falls back on utlCopyPath followed by
 * utlRemovePath.
 */
#include "util/utltrash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "platform/base/foldermove.h"

namespace vz {

namespace {

QString dataHome() {
  const QString env = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored and the home default is used instead.
  if (!env.isEmpty() && QDir::isAbsolutePath(env)) return env;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

bool copyFile(const QString& from, const QString& to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QSaveFile out(to);
  if (!out.open(QIODevice::WriteOnly)) return false;
  QByteArray chunk;
  qint64 copied = 0;
  while (!(chunk = in.read(1 << 20)).isEmpty()) {
    if (out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      return false;
    }
    copied += chunk.size();
  }
  // Success needs no read error, every byte counted and a committed save; without a commit the
  // QSaveFile leaves the target untouched.
  if (in.error() != QFile::NoError || copied != in.size() || !out.commit()) return false;
  QFile done(to);
  // Time and permissions are set on the finished file afterwards; failing to open it here does not
  // fail the copy.
  if (done.open(QIODevice::ReadWrite)) {
    done.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
    done.setPermissions(in.permissions());
  }
  return true;
}

}  // namespace

bool utlRemovePath(const QString& path) {
  const QFileInfo info(path);
  // A symbolic link to a folder is removed as a link, not followed.
  if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
  return QFile::remove(path);
}

bool utlCopyPath(const QString& from, const QString& to) {
  const QFileInfo info(from);
  if (!info.isDir() || info.isSymLink()) return copyFile(from, to);
  // Remembers whether the target folder was already there, so a failure removes only a folder this
  // call created.
  const bool existed = QFileInfo::exists(to);
  if (!QDir().mkpath(to)) return false;
  const QDir dir(from);
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    if (!utlCopyPath(entry.filePath(), to + QLatin1Char('/') + entry.fileName())) {
      if (!existed) QDir(to).removeRecursively();
      return false;
    }
  }
  return true;
}

bool utlMovePath(const QString& from, const QString& to) {
  const QFileInfo info(from);
  if (info.isDir() && !info.isSymLink()) {
    // A folder's rename may report success and lose files: its files are checked at the new name.
    bool exists = false;
    const FolderMove moved = moveFolderKeepingFiles(from, to, true, nullptr, &exists);
    if (moved == FolderMove::Done) return true;
    // Any other result with exists unset goes on to the copy fallback below.
    if (moved == FolderMove::Incomplete || exists) return false;
  } else if (QFile::rename(from, to)) {
    return true;
  }
  // An existing target stops the fallback, so nothing is overwritten.
  if (QFileInfo::exists(to)) return false;
  // Another file system: copy, then remove the source only when the copy is complete.
  if (!utlCopyPath(from, to)) return false;
  return utlRemovePath(from);
}

QString UtlTrash::directory() { return dataHome() + QStringLiteral("/Trash"); }

std::optional<QString> UtlTrash::put(const QString& pathIn) {
  const QFileInfo info(pathIn);
  if (!info.exists() && !info.isSymLink()) return std::nullopt;
  const QString path = info.absoluteFilePath();
  const QString trash = directory();
  if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
    return std::nullopt;
  // A unique name: the info file is created exclusively first, so two trashings never share it.
  const QString base = info.fileName();
  // Names go base, then base.n before the suffix: "report.tar.gz" tries "report.tar.2.gz",
  // "report.tar.3.gz" and so on, up to n = 9999.
  for (int n = 1; n < 10000; ++n) {
    const QString name = n == 1 ? base
                                : QStringLiteral("%1.%2").arg(info.completeBaseName()).arg(n) +
                                      (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    QFile record(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
    // NewOnly fails when the record already exists, so a name taken by another trashing is
    // skipped.
    if (QFileInfo::exists(trash + QStringLiteral("/files/") + name) || !record.open(QIODevice::NewOnly)) continue;
    // The path is percent-encoded with its slashes kept.
    const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(path, "/") +
                            "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() + "\n";
    if (record.write(text) != text.size() || !record.flush()) {
      record.remove();
      return std::nullopt;
    }
    record.close();
    // A failed move removes the record again, so no record is left pointing at a missing item.
    if (!utlMovePath(path, trash + QStringLiteral("/files/") + name)) {
      record.remove();
      return std::nullopt;
    }
    return name;
  }
  return std::nullopt;
}

bool UtlTrash::restore(const QString& trashName) {
  const QString trash = directory();
  const QString infoPath = trash + QStringLiteral("/info/") + trashName + QStringLiteral(".trashinfo");
  QFile record(infoPath);
  if (!record.open(QIODevice::ReadOnly)) return false;
  QString original;
  for (const QByteArray& line : record.readAll().split('\n'))
    if (line.startsWith("Path=")) original = QUrl::fromPercentEncoding(line.mid(5));
  record.close();
  // Restoring never overwrites: an occupied original path, or a record without a path, returns
  // false.
  if (original.isEmpty() || QFileInfo::exists(original)) return false;
  QDir().mkpath(QFileInfo(original).absolutePath());
  if (!utlMovePath(trash + QStringLiteral("/files/") + trashName, original)) return false;
  // The record is removed only once the item is back.
  QFile::remove(infoPath);
  return true;
}

}  // namespace vz
