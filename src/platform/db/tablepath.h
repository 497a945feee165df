#pragma once

#include <QString>

namespace vz::db {

// Completes a table name as the table layer does: a bare name lies in the default directory
// (setDefaultDirectory), a name without extension gets `extension` (".dbf"), and an existing
// file is found whatever the case of its name. A file that does not exist keeps the spelling
// given, so a new table is created under it. Lookups go through the program's one resolver
// (platform/base/pathresolver.h).
QString resolveTablePath(const QString& name, const QString& extension = QStringLiteral(".dbf"));

// The file beside `path` with another extension (memo file, index file), found whatever its
// case; a new one is spelt in the case of the table's extension.
QString companionFile(const QString& path, const QString& extension);

}  // namespace vz::db
