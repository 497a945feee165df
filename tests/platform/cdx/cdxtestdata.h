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
#include "platform/db/cdxpage.h"
#include "platform/db/dbsettings.h"

namespace vz::test {

using Entry = std::pair<QByteArray, std::uint32_t>;
using Entries = std::vector<Entry>;

struct TagDef {
  db::CdxTagInfo info;
  // The record's key, or nullopt when the FOR condition leaves it out.
  std::function<std::optional<QByteArray>(const DbfReader&, int recno)> key;
};

// A tag definition: the tag's name, key and FOR expressions as the file stores them, and the key
// function that computes the same from a record.
TagDef tagDef(const char* name, const char* key, db::CdxKeyType type, int length,
              std::function<std::optional<QByteArray>(const DbfReader&, int)> f, bool descending = false,
              const char* forExpr = "");

std::vector<TagDef> etat2Tags();
std::vector<TagDef> invFachTags();
std::vector<TagDef> qx1logTags();

// UPPER() as the reference engine applies it to Windows-1252 text: a-z and ä ö ü only.
QByteArray upperAnsi(QByteArray s);

db::CdxFile::TypeResolver resolverFor(const std::vector<TagDef>& defs);

// The tag's entries as the records give them, in the tag's order (descending tags reversed).
Entries expectedEntries(const DbfReader& table, const TagDef& def);

// Where a seek for `key` should land in `entries` (the tag's order): the first entry whose key
// starts with it, or the entry that would follow; nullptr at the end.
const Entry* expectedSeek(const Entries& entries, db::CdxKeyType type, bool descending, const QByteArray& key,
                          bool* found);

// Walks the tag from top to bottom through a cursor.
Entries walkTag(db::CdxTag& tag);

// A key source over a tag definition and a table.
db::CdxFunctionKeySource sourceFor(const DbfReader& table, const TagDef& def);

// Offsets in an index file's bytes, found through its own structure, and writes into them (for
// damaging a file on purpose).
struct CdxLayout {
  QByteArray data;
  std::uint32_t tagHeader(const char* name) const;
  std::uint32_t root(const char* tag) const;
  db::cdxpage::Node node(std::uint32_t offset, int keyLength) const;
  std::uint32_t firstLeaf(const char* tag, int keyLength) const;
  void put32(std::uint32_t at, std::uint32_t v);
  void putBe32(std::uint32_t at, std::uint32_t v);
  void put16(std::uint32_t at, std::uint16_t v);
};

// Counts the calls of the table layer's error callback while it lives; each call answers "fail".
struct ErrorCounter {
  int calls = 0;
  db::ErrorHandler previous;
  ErrorCounter();
  ~ErrorCounter();
  ErrorCounter(const ErrorCounter&) = delete;
  ErrorCounter& operator=(const ErrorCounter&) = delete;
};

}  // namespace vz::test

namespace vz::test {

// Perl's XBase::Index reading a tag: the tag names of the file and the keys (character keys
// without their trailing blanks, numbers and dates as numbers) with record numbers in file
// order. Empty when perl or the module is missing.
struct PerlListing {
  QByteArray tags;  // "A,B,C"
  std::vector<std::pair<QByteArray, std::uint32_t>> entries;
};
PerlListing perlList(const QString& path, const QString& tag, db::CdxKeyType type);
// Compares a listing with our walk of the tag; returns a description of the first difference.
std::string comparePerl(const PerlListing& listing, db::CdxTag& tag);

}  // namespace vz::test
