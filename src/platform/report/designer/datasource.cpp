/*
 * Reads what the report designer shows of a table. It opens the file through DbServer and collects
 * its fields, order tags and order key expressions into a TableInfo. It also looks up the captions
 * that a DataSource supplies. Failures come back as a TableInfo with ok false and a user-facing
 * message instead of an exception.
 */
#include "platform/report/designer/datasource.h"

#include <QDir>
#include <QFileInfo>

#include "platform/base/pathresolver.h"
#include "platform/db/dbserver.h"

namespace vz::report {

int TableInfo::fieldIndex(const QString& name) const {
  // The search is case-insensitive, the first match wins, and it gives −1 when no field has the
  // name.
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TableInfo::captionOf(const QString& field) const {
  // The keys are stored in upper case. An empty caption counts as none, so the name is returned.
  const QString caption = captions.value(field.toUpper());
  return caption.isEmpty() ? field : caption;
}

QString TableInfo::orderCaptionOf(const QString& tag) const {
  const QString caption = orderCaptions.value(tag.toUpper());
  return caption.isEmpty() ? tag : caption;
}

TableInfo readTableInfo(const DataSource& source) {
  TableInfo info = readTableInfo(source.path);
  // The captions are copied even when the table could not be read.
  info.captions = source.captions;
  info.orderCaptions = source.orderCaptions;
  return info;
}

TableInfo readTableInfo(const QString& path) {
  TableInfo info;
  const QString resolved = resolvePath(path);
  // The file name and alias come from the path as given, not from the resolved one.
  info.file = QFileInfo(path).fileName();
  info.alias = QFileInfo(path).completeBaseName().toUpper();
  if (!QFileInfo(resolved).isFile()) {
    info.error = QStringLiteral("Die Tabelle %1 fehlt.").arg(QDir::toNativeSeparators(path));
    return info;
  }
  db::DbServer server;
  if (!server.open(resolved, db::OpenOptions(db::ShareMode::Shared, true))) {
    info.error = QStringLiteral("Die Tabelle %1 kann nicht geöffnet werden: %2")
                     .arg(QDir::toNativeSeparators(path),
                          server.status() ? server.status()->description : QStringLiteral("unbekannter Fehler"));
    return info;
  }
  info.fields = server.dbStruct();
  // Orders are numbered from 1, and the tags and keys are trimmed of padding.
  for (int i = 1; i <= server.orderCount(); ++i) {
    info.orders << server.orderInfo(db::OrderInfoKind::Name, Value(i)).toString().trimmed();
    info.orderKeys << server.orderKey(Value(i)).trimmed();
  }
  server.close();
  info.ok = true;
  return info;
}

QString dataDirectoryOf(const DataSources& sources) {
  if (sources.isEmpty()) return {};
  // Only the first source counts. A trailing '/' is added, and an empty list gives an empty
  // string.
  QString dir = QFileInfo(sources.first().path).absolutePath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

}  // namespace vz::report
