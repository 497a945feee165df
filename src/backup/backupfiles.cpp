#include "backup/backupfiles.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "core/errorhandler.h"
#include "core/qxuserini.h"
#include "data/maintenancelock.h"
#include "data/tables.h"
#include "platform/db/dbserver.h"

namespace vz {

namespace {

bool isTableBase(const QString& base) {
  for (const CheckedTable& t : checkedTables())
    if (QFileInfo(t.name).completeBaseName().compare(base, Qt::CaseInsensitive) == 0) return true;
  static const QRegularExpression other(QStringLiteral("^([0-9]{4}_[12]|QX[1-5]LOG)$"),
                                        QRegularExpression::CaseInsensitiveOption);
  return other.match(base).hasMatch();
}

}  // namespace

bool isBackupTableName(const QString& name) {
  const QFileInfo info(name);
  return name == info.fileName() && info.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0 &&
         isTableBase(info.completeBaseName());
}

bool isBackupFileName(const QString& name) {
  // The shared settings, the error log and the information file of a version-3 backup.
  if (name.compare(qxuser::kFileName, Qt::CaseInsensitive) == 0 ||
      name.compare(QLatin1String(kErrorLogName), Qt::CaseInsensitive) == 0 ||
      name.compare(QLatin1String("__BACKUP.QXK"), Qt::CaseInsensitive) == 0)
    return true;
  const QFileInfo info(name);
  if (name != info.fileName()) return false;
  const QString ext = info.suffix().toLower();
  return (ext == QLatin1String("dbf") || ext == QLatin1String("cdx") || ext == QLatin1String("fpt")) &&
         isTableBase(info.completeBaseName());
}

QStringList unknownBackupNames(const QStringList& names) {
  QStringList out;
  for (const QString& n : names)
    if (!isBackupFileName(n)) out << n;
  return out;
}

QString admitStagedFiles(const QString& staging, QStringList& names) {
  names.removeIf([](const QString& n) { return !isBackupFileName(n); });
  QuietTableErrors quiet;
  for (const QString& name : names) {
    if (!isBackupTableName(name)) continue;
    db::DbServer table(staging + name, db::OpenOptions(db::ShareMode::Exclusive, true));
    auto reason = [&table] {
      return table.status() ? table.status()->description : QStringLiteral("unbekannter Fehler");
    };
    if (!table.used())
      return QStringLiteral("Die Tabelle %1 der Sicherheitskopie ist nicht lesbar: %2").arg(name, reason());
    const QString base = QFileInfo(name).completeBaseName();
    for (const QString& other : names)
      if (QFileInfo(other).completeBaseName().compare(base, Qt::CaseInsensitive) == 0 &&
          QFileInfo(other).suffix().compare(QLatin1String("cdx"), Qt::CaseInsensitive) == 0 &&
          !table.setIndex(staging + other))
        return QStringLiteral("Der Index %1 der Sicherheitskopie ist nicht lesbar: %2").arg(other, reason());
  }
  return {};
}

}  // namespace vz
