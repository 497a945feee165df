#include "platform/db/tablepath.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db/dbsettings.h"

namespace vz::db {

namespace {
// Finds `fileName` in `dir` ignoring case; empty when there is none.
QString findIgnoringCase(const QString& dir, const QString& fileName) {
  const QString exact = QDir(dir).filePath(fileName);
  if (QFileInfo::exists(exact)) return exact;
  const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& e : entries)
    if (e.compare(fileName, Qt::CaseInsensitive) == 0) return QDir(dir).filePath(e);
  return {};
}
}  // namespace

QString resolveTablePath(const QString& name, const QString& extension) {
  QString path = name.trimmed();
  if (!path.contains(QLatin1Char('/'))) {
    const QString dir = defaultDirectory().isEmpty() ? QDir::currentPath() : defaultDirectory();
    path = QDir(dir).filePath(path);
  }
  QFileInfo info(path);
  QString fileName = info.fileName();
  if (!fileName.contains(QLatin1Char('.'))) fileName += extension;
  const QString dir = info.absolutePath();
  const QString found = findIgnoringCase(dir, fileName);
  return found.isEmpty() ? QDir(dir).filePath(fileName) : found;
}

QString companionFile(const QString& path, const QString& extension) {
  QFileInfo info(path);
  QString base = info.fileName();
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  const QString tableExt = dot > 0 ? base.mid(dot + 1) : QString();
  if (dot > 0) base.truncate(dot);
  const QString found = findIgnoringCase(info.absolutePath(), base + extension);
  if (!found.isEmpty()) return found;
  // A new companion follows the case of the table's extension ("ETAT2.DBF" -> "ETAT2.FPT").
  const bool upper = !tableExt.isEmpty() && tableExt == tableExt.toUpper();
  return QDir(info.absolutePath()).filePath(base + (upper ? extension.toUpper() : extension.toLower()));
}

}  // namespace vz::db
