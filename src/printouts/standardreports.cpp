/*
 * Locates the report definitions shipped with the program and copies the missing ones into a
 * report directory. standardReportsDirectory picks the source, and standardReportNames lists its
 * files. installStandardReports combines the two and never overwrites a file that already exists.
 */
#include "printouts/standardreports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/schooltree.h"
#include "platform/base/pathresolver.h"

namespace vz {

QString standardReportsDirectory() {
  // A set environment variable always wins, even when its folder does not exist.
  const QString env = qEnvironmentVariable("VUZIRE_REPORTS");
  if (!env.isEmpty()) return QDir::cleanPath(env);
  if (QCoreApplication::instance()) {
    const QString app = QCoreApplication::applicationDirPath();
    // The first existing folder wins: "reports" beside the program comes before the share
    // directory.
    for (const QString& candidate :
         {app + QStringLiteral("/reports"), app + QStringLiteral("/../share/vuzire/reports")})
      if (QFileInfo(candidate).isDir()) return QDir::cleanPath(candidate);
  }
#ifdef VZ_REPORTS_SOURCE_DIR
  return QStringLiteral(VZ_REPORTS_SOURCE_DIR);
#else
  return QCoreApplication::applicationDirPath() + QStringLiteral("/reports");
#endif
}

QStringList standardReportNames() {
  // Only files are listed, sorted by name.
  return QDir(standardReportsDirectory()).entryList({QStringLiteral("*.RPT")}, QDir::Files, QDir::Name);
}

QStringList installStandardReports(const QString& reportDirectory, QString* error) {
  QStringList copied;
  const QString source = standardReportsDirectory() + QLatin1Char('/');
  QString dir = reportDirectory;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  if (!QDir().mkpath(resolvePath(dir))) {
    if (error) *error = QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden.").arg(dir);
    return copied;
  }
  for (const QString& name : standardReportNames()) {
    // A name that already exists is skipped, so definitions edited in the report directory are
    // kept.
    if (QFileInfo::exists(resolvePath(dir + name))) continue;
    QString why;
    if (!copyFileVerified(source + name, resolvePath(dir) + name, &why)) {
      if (error) *error = why;
      // A failed copy does not stop the others. error keeps the reason of the last failure, and
      // the name is left out of the result.
      continue;
    }
    copied << name;
  }
  return copied;
}

}  // namespace vz
