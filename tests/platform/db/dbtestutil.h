#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/db/dbserver.h"

namespace vz::db::dbtest {

// The record as dump-perl.pl prints it: "recno|D or blank|field|…", character fields trimmed on
// the right, numbers with the field's decimals, dates YYYYMMDD, logicals T/F, memo line breaks
// as "\n".
QString dumpLine(const DbServer& server);
// Every record of the table in record order, deleted ones included.
QStringList dumpTable(const QString& path);

// A python3 that has the dbf module, empty when there is none.
QString pythonWithDbf();

// A table with one field of each type, for tests that need some structure.
DbStructure sampleStructure();

}  // namespace vz::db::dbtest
