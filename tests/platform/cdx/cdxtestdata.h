#pragma once

// The reference tables' tags with their keys computed straight from the table records, and
// helpers to walk a tag.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "dbfreader.h"
#include "platform/db/cdxfile.h"

namespace vz::test {

using Entry = std::pair<QByteArray, std::uint32_t>;
using Entries = std::vector<Entry>;

struct TagDef {
  db::CdxTagInfo info;
  // The record's key, or nullopt when the FOR condition leaves it out.
  std::function<std::optional<QByteArray>(const DbfReader&, int recno)> key;
};

std::vector<TagDef> etat2Tags();
std::vector<TagDef> invFachTags();
std::vector<TagDef> qx1logTags();

// UPPER() as the reference engine applies it to Windows-1252 text: a-z and ä ö ü only.
QByteArray upperAnsi(QByteArray s);

db::CdxFile::TypeResolver resolverFor(const std::vector<TagDef>& defs);

// The tag's entries as the records give them, in the tag's order (descending tags reversed).
Entries expectedEntries(const DbfReader& table, const TagDef& def);

// Walks the tag from top to bottom through a cursor.
Entries walkTag(db::CdxTag& tag);

// A key source over a tag definition and a table.
db::CdxFunctionKeySource sourceFor(const DbfReader& table, const TagDef& def);

}  // namespace vz::test
