/*
 * Builds the expected contents of CDX tags straight from table records, so the tests can compare
 * them with what the index engine writes and reads. Each TagDef pairs the tag info the file stores
 * with a key function over a DbfReader record. expectedEntries and expectedSeek derive sorted
 * entries and seek targets from it, while walkTag and sourceFor feed the same definitions to the
 * engine's cursor and builder. CdxLayout finds tag roots and leaves in raw index bytes for damage
 * tests, and ErrorCounter swaps the error callback while it lives. perlList and comparePerl
 * cross-check a tag against the Perl XBase::Index reader.
 */
#include "cdxtestdata.h"

#include <algorithm>

#include "platform/base/date.h"
#include "platform/db/cdxkey.h"

namespace vz::test {

using db::CdxKeyType;
using db::CdxTagInfo;
namespace page = db::cdxpage;

namespace {

auto field(const char* name) {
  // The raw field bytes, blanks included, are the key; the result is never nullopt, so every
  // record enters the tag.
  return [name](const DbfReader& t, int r) -> std::optional<QByteArray> { return t.field(r, name); };
}

auto substr(const char* name, int from, int length) {
  // SUBSTR counts from 1 and QByteArray::mid from 0: SUBSTR(KONTO,5,16) becomes mid(4, 16), bytes
  // 4 to 19 of the field.
  return [=](const DbfReader& t, int r) -> std::optional<QByteArray> { return t.field(r, name).mid(from - 1, length); };
}

auto ctodKey(const char* name) {
  return [name](const DbfReader& t, int r) -> std::optional<QByteArray> {
    // The stored text is parsed by ctod and then encoded by cdxDateKey, so the key sorts by date
    // rather than by the stored text.
    return db::cdxDateKey(ctod(QString::fromLatin1(t.field(r, name))));
  };
}

// Trims the blank padding of the stored text before parsing it as a number.
double number(const DbfReader& t, int r, const char* name) { return t.field(r, name).trimmed().toDouble(); }

}  // namespace

TagDef tagDef(const char* name, const char* key, CdxKeyType type, int length,
              std::function<std::optional<QByteArray>(const DbfReader&, int)> f, bool descending, const char* forExpr) {
  CdxTagInfo info;
  info.name = QString::fromLatin1(name);
  info.keyExpression = QString::fromLatin1(key);
  info.forExpression = QString::fromLatin1(forExpr);
  info.keyType = type;
  info.keyLength = length;
  info.descending = descending;
  return TagDef{info, std::move(f)};
}

// Works on the byte copy it was given: only a-z and the three listed high bytes move down by 0x20,
// and every other byte, other accented letters included, stays as it is.
QByteArray upperAnsi(QByteArray s) {
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || u == 0xE4 || u == 0xF6 || u == 0xFC) c = static_cast<char>(u - 0x20);
  }
  return s;
}

std::vector<TagDef> etat2Tags() {
  auto betrag = [](const DbfReader& t, int r) -> std::optional<QByteArray> {
    return db::cdxNumericKey(number(t, r, "BETRAG"));
  };
  return {
      tagDef("DATUM", "CTOD(B_DATUM)", CdxKeyType::Date, 8, ctodKey("B_DATUM")),
      tagDef("HHST", "SUBSTR(KONTO,1,4)", CdxKeyType::Character, 4, substr("KONTO", 1, 4)),
      tagDef("KONTOBEZ", "SUBSTR(KONTO,5,16)", CdxKeyType::Character, 16, substr("KONTO", 5, 16)),
      tagDef("EMPF", "EMPF", CdxKeyType::Character, 16, field("EMPF")),
      tagDef("LEISTUNG", "LEISTUNG", CdxKeyType::Character, 20, field("LEISTUNG")),
      tagDef("BETRAG", "BETRAG", CdxKeyType::Numeric, 8, betrag),
      tagDef("RDATUM", "CTOD(R_DATUM)", CdxKeyType::Date, 8, ctodKey("R_DATUM")),
      tagDef("UEMPF", "UPPER(EMPF)", CdxKeyType::Character, 16,
             [](const DbfReader& t, int r) -> std::optional<QByteArray> { return upperAnsi(t.field(r, "EMPF")); }),
      tagDef("KONTO", "KONTO", CdxKeyType::Character, 27, field("KONTO"), true),
      tagDef(
          "POSITIV", "BETRAG", CdxKeyType::Numeric, 8,
          [](const DbfReader& t, int r) -> std::optional<QByteArray> {
            // Mirrors the FOR expression BETRAG > 0: zero and negative amounts give nullopt, so
            // expectedEntries leaves those records out.
            const double v = number(t, r, "BETRAG");
            if (v > 0) return db::cdxNumericKey(v);
            return std::nullopt;
          },
          false, "BETRAG > 0"),
  };
}

std::vector<TagDef> invFachTags() { return {tagDef("FACH", "FACH", CdxKeyType::Character, 5, field("FACH"))}; }

std::vector<TagDef> qx1logTags() {
  return {
      tagDef("START", "DTOS(SDATUM) + STZEIT", CdxKeyType::Character, 13,
             [](const DbfReader& t, int r) -> std::optional<QByteArray> {
               // The stored SDATUM bytes are used as they are, the same text that stod parses for
               // the SDATUM tag, followed by the raw STZEIT bytes.
               return t.field(r, "SDATUM") + t.field(r, "STZEIT");
             }),
      tagDef(
          "SDATUM", "SDATUM", CdxKeyType::Date, 8,
          [](const DbfReader& t, int r) -> std::optional<QByteArray> {
            return db::cdxDateKey(stod(QString::fromLatin1(t.field(r, "SDATUM"))));
          },
          true),
  };
}

db::CdxFile::TypeResolver resolverFor(const std::vector<TagDef>& defs) {
  // Captures a copy of defs, so the resolver may outlive the vector; a tag not named in defs
  // resolves to Character.
  return [defs](const CdxTagInfo& info) {
    for (const TagDef& d : defs)
      if (d.info.name == info.name) return d.info.keyType;
    return CdxKeyType::Character;
  };
}

Entries expectedEntries(const DbfReader& table, const TagDef& d) {
  Entries entries;
  // Records are numbered from 1 and deleted ones are not skipped; a nullopt key leaves the record
  // out, as the FOR condition does.
  for (int r = 1; r <= table.recordCount(); ++r)
    if (auto k = d.key(table, r)) entries.emplace_back(*k, static_cast<std::uint32_t>(r));
  const CdxKeyType type = d.info.keyType;
  // Equal keys fall back to record number, so the order is fully determined; the compare uses a's
  // key length, so all keys of one tag must share a length.
  std::stable_sort(entries.begin(), entries.end(), [type](const Entry& a, const Entry& b) {
    const int c = db::cdxCompareKeys(type, a.first.constData(), b.first.constData(), static_cast<int>(a.first.size()));
    return c != 0 ? c < 0 : a.second < b.second;
  });
  // Reversing the whole vector also puts equal keys in descending record order: key K at records 3
  // and 7 lists 7 before 3.
  if (d.info.descending) std::reverse(entries.begin(), entries.end());
  return entries;
}

const Entry* expectedSeek(const Entries& entries, CdxKeyType type, bool descending, const QByteArray& key,
                          bool* found) {
  // Only the first key.size() bytes are compared, so a short key matches as a prefix: seeking "Mü"
  // lands on the first entry whose key starts with those bytes.
  const int length = static_cast<int>(key.size());
  for (const Entry& e : entries) {
    const int c = db::cdxCompareKeys(type, e.first.constData(), key.constData(), length);
    // A descending tag lands on the first entry not above the key, an ascending one on the first
    // entry not below it; found tells whether that entry equals the key on the compared bytes.
    if (descending ? c <= 0 : c >= 0) {
      *found = c == 0;
      return &e;
    }
  }
  *found = false;
  return nullptr;
}

Entries walkTag(db::CdxTag& tag) {
  Entries entries;
  db::CdxCursor cursor(tag);
  // goTop returns false on an empty tag, so nothing is added; entries come out in cursor order,
  // descending tags included.
  for (bool ok = cursor.goTop(); ok; ok = cursor.next()) entries.emplace_back(cursor.key(), cursor.recno());
  return entries;
}

db::CdxFunctionKeySource sourceFor(const DbfReader& table, const TagDef& d) {
  // The lambda holds table and d by reference, so both must outlive the returned source; a nullopt
  // key makes it report false for that record.
  return db::CdxFunctionKeySource(static_cast<std::uint32_t>(table.recordCount()),
                                  [&table, &d](std::uint32_t recno, QByteArray& key) {
                                    auto k = d.key(table, static_cast<int>(recno));
                                    if (!k) return false;
                                    key = *k;
                                    return true;
                                  });
}

std::uint32_t CdxLayout::tagHeader(const char* name) const {
  // The tag directory is decoded as a node at byte 1024 with 10-byte names; each entry's record
  // number holds the byte offset of that tag's header.
  const page::Node dir = page::decodeNode(data.constData() + 1024, 1024, 10, ' ');
  for (int i = 0; i < dir.count; ++i)
    if (QByteArray(dir.key(i), 10).trimmed() == name) return dir.recnos[static_cast<std::size_t>(i)];
  // 0 means no tag of that name.
  return 0;
}

// The first little-endian 32-bit value of the tag header is taken as the root node's offset.
std::uint32_t CdxLayout::root(const char* tag) const { return page::getLe32(data.constData() + tagHeader(tag)); }

page::Node CdxLayout::node(std::uint32_t offset, int keyLength) const {
  return page::decodeNode(data.constData() + offset, offset, keyLength, ' ');
}

std::uint32_t CdxLayout::firstLeaf(const char* tag, int keyLength) const {
  std::uint32_t offset = root(tag);
  while (!node(offset, keyLength).isLeaf()) offset = node(offset, keyLength).children[0];
  return offset;
}

void CdxLayout::put32(std::uint32_t at, std::uint32_t v) { page::putLe32(data.data() + at, v); }
void CdxLayout::putBe32(std::uint32_t at, std::uint32_t v) { page::putBe32(data.data() + at, v); }
void CdxLayout::put16(std::uint32_t at, std::uint16_t v) { page::putLe16(data.data() + at, v); }

ErrorCounter::ErrorCounter() {
  // Keeps the handler that was in force so the destructor can restore it; returning false makes
  // each raised error fail.
  previous = db::setErrorHandler([this](ErrorInfo&) {
    ++calls;
    return false;
  });
}

// Restores the earlier handler; nested counters must end in reverse order of creation for the
// chain to come back intact.
ErrorCounter::~ErrorCounter() { db::setErrorHandler(previous); }

}  // namespace vz::test

#include <cmath>

#include "support/testsupport.h"

namespace vz::test {

namespace {
// The script prints one "TAGS" line with the comma-joined tag names, then one key, tab, record
// number line per entry in the order fetch yields them.
const char* kPerlScript = R"(use strict; use XBase::Index;
my ($file, $tag, $type) = @ARGV;
my $index = XBase::cdx->new($file, tag => $tag, type => $type) or die XBase::Index->errstr;
binmode STDOUT;
print "TAGS\t", join(",", @{$index->{tags}}), "\n";
$index->prepare_select;
while (my ($key, $recno) = $index->fetch) { print "$key\t$recno\n"; }
)";
}  // namespace

PerlListing perlList(const QString& path, const QString& tag, db::CdxKeyType type) {
  // Any type other than Character is passed as "N", dates included.
  const ProgramRun perl = runProgram(QStringLiteral("perl"),
                                     {QStringLiteral("-e"), QString::fromLatin1(kPerlScript), path, tag,
                                      type == db::CdxKeyType::Character ? QStringLiteral("C") : QStringLiteral("N")});
  PerlListing listing;
  // A failed run, such as a missing perl or module, yields an empty listing.
  if (!perl.ok) return listing;
  const QList<QByteArray> lines = perl.output.split('\n');
  for (const QByteArray& line : lines) {
    // The last tab splits key from record number, so a key holding a tab stays whole; lines
    // without a tab, such as the empty one after the final newline, are skipped.
    const qsizetype tab = line.lastIndexOf('\t');
    if (tab < 0) continue;
    if (line.startsWith("TAGS\t")) {
      listing.tags = line.mid(5);
      continue;
    }
    listing.entries.emplace_back(line.left(tab), line.mid(tab + 1).toUInt());
  }
  return listing;
}

std::string comparePerl(const PerlListing& listing, db::CdxTag& tag) {
  Entries ours = walkTag(tag);
  if (tag.info().descending) std::reverse(ours.begin(), ours.end());  // the file keeps ascending order
  if (ours.size() != listing.entries.size())
    return "count " + std::to_string(ours.size()) + " vs perl " + std::to_string(listing.entries.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const auto& [key, recno] = ours[i];
    const auto& [perlKey, perlRecno] = listing.entries[i];
    bool same = recno == perlRecno;
    switch (tag.keyType()) {
      case db::CdxKeyType::Character: {
        // Perl returns character keys without trailing blanks, so ours are trimmed the same way
        // before comparing.
        QByteArray trimmed = key;
        while (trimmed.endsWith(' ')) trimmed.chop(1);
        same = same && trimmed == perlKey;
        break;
      }
      case db::CdxKeyType::Numeric: {
        const double v = db::cdxNumericValue(key);
        // Relative tolerance with a floor of 1: for v = 1000 the values may differ by 1e-6, for v
        // = 0.5 by 1e-9.
        same = same && std::fabs(v - perlKey.toDouble()) <= 1e-9 * std::max(1.0, std::fabs(v));
        break;
      }
      case db::CdxKeyType::Date:
        // Perl gives a date as a number, compared with the Julian day of our key.
        same = same && db::cdxDateValue(key).julian() == perlKey.toLong();
        break;
    }
    // Our key is shown in hex since it may hold binary bytes; Perl's is shown as text.
    if (!same)
      return "entry " + std::to_string(i) + ": ours " + key.toHex().toStdString() + "/" + std::to_string(recno) +
             " perl " + perlKey.toStdString() + "/" + std::to_string(perlRecno);
  }
  // An empty string means the listing and the walk agree.
  return {};
}

}  // namespace vz::test
