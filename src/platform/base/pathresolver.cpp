#include "platform/base/pathresolver.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace vz {
namespace {

QString join(const QString& dir, const QString& name) {
  if (dir.isEmpty()) return name;
  return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// The entry of `dir` that equals `name` without regard to case; empty when there is none.
QString findEntry(const QString& dir, const QString& name) {
  const QStringList entries =
      QDir(dir.isEmpty() ? QStringLiteral(".") : dir)
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& e : entries)
    if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
  return {};
}

}  // namespace

QString resolvePath(const QString& path) {
  if (path.isEmpty() || QFileInfo::exists(path)) return path;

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
    const QString exact = join(current, part);
    if (QFileInfo::exists(exact)) {
      current = exact;
      continue;
    }
    const QString found = findEntry(current, part);
    if (found.isEmpty()) missing = true;
    current = join(current, found.isEmpty() ? part : found);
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
