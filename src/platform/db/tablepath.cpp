/*
 * Turns table names into file paths: it adds the default directory and extension where they are
 * missing and matches an existing file's case through the shared resolver. For a companion file it
 * falls back to the spelling the table's extension suggests.
 */
#include "platform/db/tablepath.h"

#include <QDir>
#include <QFileInfo>

#include "platform/base/pathresolver.h"
#include "platform/db/dbsettings.h"

namespace vz::db {

QString resolveTablePath(const QString& name, const QString& extension) {
  QString path = name.trimmed();
  // A name with a slash keeps its own directory; only a bare name goes to the default directory.
  if (!path.contains(QLatin1Char('/'))) {
    const QString dir = defaultDirectory().isEmpty() ? QDir::currentPath() : defaultDirectory();
    path = QDir(dir).filePath(path);
  }
  const QFileInfo info(path);
  QString fileName = info.fileName();
  // An extension is added only when the name has no dot: "etat" becomes "etat.dbf", "etat.old"
  // stays.
  if (!fileName.contains(QLatin1Char('.'))) fileName += extension;
  return resolvePath(QDir(info.absolutePath()).filePath(fileName));
}

QString companionFile(const QString& path, const QString& extension) {
  const QFileInfo info(path);
  QString base = info.fileName();
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  // A leading dot (as in ".dbf") counts as no extension, so the whole name stays the base.
  const QString tableExt = dot > 0 ? base.mid(dot + 1) : QString();
  if (dot > 0) base.truncate(dot);
  const QString dir = info.absolutePath();
  const QString found = resolvePath(QDir(dir).filePath(base + extension));
  if (QFileInfo::exists(found)) return found;
  // A new companion follows the case of the table's extension ("ETAT2.DBF" -> "ETAT2.FPT").
  const bool upper = !tableExt.isEmpty() && tableExt == tableExt.toUpper();
  return QDir(dir).filePath(base + (upper ? extension.toUpper() : extension.toLower()));
}

}  // namespace vz::db
