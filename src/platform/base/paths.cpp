/*
 * String helpers for slash-separated paths, plus a directory check and directory creation that
 * pass every path through resolvePath, so each level is matched whatever its case. The name
 * helpers split at "/" or "\" through lastSeparator, and joinPath turns every "\" into "/".
 * makeDirectoryPath starts at pathRoot and then joins, resolves and creates one level at a time.
 * commonAppDataFolder takes the first usable folder from the product environment, then
 * XDG_DATA_HOME, then the home directory.
 */
#include "platform/base/paths.h"

#include "platform/base/product.h"

#include <QDir>
#include <QFileInfo>

#include "platform/base/pathresolver.h"

namespace vz {
namespace {

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Gives the index of the last "/" or "\", or -1. Callers add 1, so with no separator they get
// position 0.
qsizetype lastSeparator(QStringView path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (isSeparator(path[i])) return i;
  return -1;
}

// Stops at one character so that "/" stays the root; "/a//" gives "/a".
QString withoutTrailingSlashes(QString s) {
  while (s.size() > 1 && s.endsWith(QLatin1Char('/'))) s.chop(1);
  return s;
}

}  // namespace

QString checkPath(QStringView path) {
  QString p = path.trimmed().toString();
  if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
  return p;
}

QString getRoot(QStringView path) {
  if (path.isEmpty()) return {};
  // The last character is dropped first, so a directory's own trailing "/" is not the cut point.
  // "/a" gives rest "/", which is cut after index 0 and gives "/"; "/" alone gives an empty rest
  // and so an empty result.
  const QStringView rest = path.chopped(1);
  const qsizetype sep = lastSeparator(rest);
  return sep < 0 ? QString() : rest.left(sep + 1).toString();
}

QString pathRoot(QStringView path) {
  if (path.startsWith(u"//")) {
    // For "//srv/share/x", serverEnd is 5 and shareEnd is 11, which gives "//srv/share". "//srv"
    // with no further "/" is returned whole.
    const qsizetype serverEnd = path.indexOf(QLatin1Char('/'), 2);
    if (serverEnd < 0) return path.toString();
    const qsizetype shareEnd = path.indexOf(QLatin1Char('/'), serverEnd + 1);
    return (shareEnd < 0 ? path : path.left(shareEnd)).toString();
  }
  if (path.startsWith(QLatin1Char('/'))) return QStringLiteral("/");
  return {};
}

QString joinPath(QStringView directory, QStringView name) {
  QString dir = directory.toString();
  QString n = name.toString();
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString result;
  // A leading "/" on the name merges with a trailing one on the directory: "/a/" + "/b" and "/a" +
  // "/b" both give "/a/b".
  if (n.startsWith(QLatin1Char('/')))
    result = dir.endsWith(QLatin1Char('/')) ? dir + n.mid(1) : dir + n;
  else if (dir.endsWith(QLatin1Char('/')))
    result = dir + n;
  else if (!dir.isEmpty())
    result = dir + QLatin1Char('/') + n;
  else
    result = n;
  if (result.size() > 1 && result.endsWith(QLatin1Char('/'))) result.chop(1);
  return result;
}

QString fileDirectory(QStringView path) { return path.left(lastSeparator(path) + 1).toString(); }

QString fileBaseName(QStringView path) {
  // The dot is searched only in the name, so "/d.x/file" gives "file"; ".hidden" gives an empty
  // base name.
  const QStringView name = path.mid(lastSeparator(path) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return (dot < 0 ? name : name.left(dot)).toString();
}

QString fileExtension(QStringView path) {
  const qsizetype sep = lastSeparator(path);
  // A dot at or before the last separator belongs to a directory: "/a.b/c" has sep 4 and dot 2, so
  // the result is empty.
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot > sep ? path.mid(dot).toString() : QString();
}

bool directoryExists(const QString& path) {
  // A blank path is refused before resolvePath sees it.
  if (path.trimmed().isEmpty()) return false;
  return QFileInfo(resolvePath(path)).isDir();
}

bool makeDirectoryPath(const QString& path) {
  const QString trimmed = path.trimmed();
  const QString root = pathRoot(trimmed);
  if (root.isEmpty()) return false;
  QString current = root;
  // Empty pieces are skipped, so doubled or trailing slashes add no levels.
  const QStringList levels = trimmed.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& level : levels) {
    // current holds the resolved spelling, so deeper levels are built under the directory that
    // really exists.
    const QString wanted = resolvePath(joinPath(current, level));
    const QFileInfo info(wanted);
    if (!info.isDir()) {
      // A file standing where a level should be ends the walk with false.
      if (info.exists()) return false;
      // Another workstation may create the same level at the same moment.
      if (!QDir().mkdir(wanted) && !QFileInfo(wanted).isDir()) return false;
    }
    current = wanted;
  }
  return true;
}

QString commonAppDataFolder() {
  const QString own = productEnvironment(u"APPDATA");
  if (!own.isEmpty()) return withoutTrailingSlashes(own);
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME").trimmed();
  // A relative XDG_DATA_HOME is ignored and the home fallback is used instead.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return withoutTrailingSlashes(xdg);
  return QDir::homePath() + QStringLiteral("/.local/share");
}

}  // namespace vz
