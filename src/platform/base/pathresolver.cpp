#include "platform/base/pathresolver.h"

#include <dirent.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace vz {
namespace {

QString join(const QString& dir, const QString& name) {
  if (dir.isEmpty()) return name;
  return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

enum class Lookup { Found, None, Unreadable };

// One reading of `dir`: the entry spelt exactly `name` if there is one, else the first (in name
// order) that equals it without regard to case. Asking whether the given spelling exists would not
// do: a file system that ignores case (exFAT, FAT, SMB) says yes to every spelling, and some of
// them then keep one cache per spelling of the same file.
Lookup findEntry(const QString& dir, const QString& name, QString& found) {
  DIR* d = ::opendir(QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir).constData());
  if (!d) return Lookup::Unreadable;
  found.clear();
  while (const dirent* e = ::readdir(d)) {
    const QString entry = QFile::decodeName(e->d_name);
    if (entry == name) {
      found = entry;
      break;
    }
    if (entry.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || entry < found)) found = entry;
  }
  ::closedir(d);
  return found.isEmpty() ? Lookup::None : Lookup::Found;
}

}  // namespace

// No cache: another workstation may create, remove or rename a file at any time, and a spelling
// remembered from before would be the second name this resolver exists to prevent. A lookup
// reads each folder of the path once, without a stat per entry.
QString resolvePath(const QString& path) {
  if (path.isEmpty()) return path;

  QString prefix;
  if (path.startsWith(QLatin1String("//")))
    prefix = QStringLiteral("//");
  else if (path.startsWith(QLatin1Char('/')))
    prefix = QStringLiteral("/");
  const bool trailing = path.endsWith(QLatin1Char('/'));
  const QStringList parts = path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);

  QString current = prefix;
  bool missing = false;
  for (const QString& part : parts) {
    if (missing || part == QLatin1String(".") || part == QLatin1String("..")) {
      current = join(current, part);
      continue;
    }
    QString found;
    const Lookup lookup = findEntry(current, part, found);
    if (lookup == Lookup::Found) {
      current = join(current, found);
      continue;
    }
    // A folder that may be passed but not read, or an entry the reading missed: the given
    // spelling stands as long as it exists.
    current = join(current, part);
    if (!QFileInfo::exists(current)) missing = true;
  }
  if (trailing && !current.endsWith(QLatin1Char('/'))) current += QLatin1Char('/');
  return current;
}

bool pathExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(resolvePath(path)); }

QList<QStringList> caseClashes(const QString& directory) {
  const QStringList entries =
      QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  QList<QStringList> groups;
  QHash<QString, qsizetype> byKey;
  for (const QString& e : entries) {
    const QString key = e.toCaseFolded();
    const auto it = byKey.constFind(key);
    if (it == byKey.constEnd()) {
      byKey.insert(key, groups.size());
      groups.append(QStringList{e});
    } else {
      groups[*it].append(e);
    }
  }
  QList<QStringList> clashes;
  for (const QStringList& g : groups)
    if (g.size() > 1) clashes.append(g);
  return clashes;
}

}  // namespace vz
