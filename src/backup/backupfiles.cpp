/*
 * Checks files restored into a staging folder. It drops the names that are not school data files,
 * opens each school table exclusively and sets as its index every .cdx file with the same base
 * name. It returns the first failure as a message, or an empty string when everything opens.
 */
#include "backup/backupfiles.h"

#include <QFileInfo>

#include "core/schooldata.h"
#include "data/maintenancelock.h"
#include "platform/db/dbserver.h"

namespace vz {

QString admitStagedFiles(const QString& staging, QStringList& names) {
  // `names` is filtered in place, so the caller sees the shortened list.
  names.removeIf([](const QString& n) { return !isSchoolDataFile(n); });
  QuietTableErrors quiet;
  for (const QString& name : names) {
    if (!isSchoolTableFile(name)) continue;
    db::DbServer table(staging + name, db::OpenOptions(db::ShareMode::Exclusive, true));
    // Falls back to a fixed text when the table gives no status.
    auto reason = [&table] {
      return table.status() ? table.status()->description : QStringLiteral("unbekannter Fehler");
    };
    if (!table.used())
      return QStringLiteral("Die Tabelle %1 der Sicherheitskopie ist nicht lesbar: %2").arg(name, reason());
    const QString base = QFileInfo(name).completeBaseName();
    // The base name and the "cdx" suffix match in any case, so a table "KONTO.DBF" takes
    // "konto.cdx"; each match must set as an index.
    for (const QString& other : names)
      if (QFileInfo(other).completeBaseName().compare(base, Qt::CaseInsensitive) == 0 &&
          QFileInfo(other).suffix().compare(QLatin1String("cdx"), Qt::CaseInsensitive) == 0 &&
          !table.setIndex(staging + other))
        return QStringLiteral("Der Index %1 der Sicherheitskopie ist nicht lesbar: %2").arg(other, reason());
  }
  // Empty means every table and index opened.
  return {};
}

}  // namespace vz
