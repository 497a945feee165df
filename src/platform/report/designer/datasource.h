#pragma once

#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/db/fielddef.h"

namespace vz::report {

// A table the designer offers: its file path, the description the designer shows, the table
// driver's name and a flag the caller hands along.
struct DataSource {
  QString path;
  QString description;
  QString driver = QStringLiteral("DBFCDX");
  bool flag = false;
  // Field name in upper case → the caption the table's definition gives it; the wizards and the
  // designer show these in place of the bare names.
  QHash<QString, QString> captions = {};
  // Order tag in upper case → what the order sorts by, in the same words.
  QHash<QString, QString> orderCaptions = {};
};
using DataSources = QList<DataSource>;

// What the designer needs to know of a table: its fields and its orders (tag names).
struct TableInfo {
  bool ok = false;
  QString error;
  QString alias;  // file base name in upper case
  QString file;   // file name without directory
  db::DbStructure fields;
  QStringList orders;
  QStringList orderKeys;                  // key expression of each order
  QHash<QString, QString> captions;       // from the data source
  QHash<QString, QString> orderCaptions;  // from the data source
  int fieldIndex(const QString& name) const;
  // The caption of a field, else its name.
  QString captionOf(const QString& field) const;
  // What an order sorts by, else its tag.
  QString orderCaptionOf(const QString& tag) const;
};

// Opens the table shared and read-only for a moment and reads its structure and orders.
TableInfo readTableInfo(const QString& path);
// The same for a data source, with its captions.
TableInfo readTableInfo(const DataSource& source);

// The data directory of a list of sources: the directory of the first source's table.
QString dataDirectoryOf(const DataSources& sources);

}  // namespace vz::report
