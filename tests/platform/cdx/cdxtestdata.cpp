#include "cdxtestdata.h"

#include <algorithm>

#include "platform/base/date.h"
#include "platform/db/cdxkey.h"

namespace vz::test {

using db::CdxKeyType;
using db::CdxTagInfo;

namespace {

TagDef def(const char* name, const char* key, CdxKeyType type, int length,
           std::function<std::optional<QByteArray>(const DbfReader&, int)> f, bool descending = false,
           const char* forExpr = "") {
  CdxTagInfo info;
  info.name = QString::fromLatin1(name);
  info.keyExpression = QString::fromLatin1(key);
  info.forExpression = QString::fromLatin1(forExpr);
  info.keyType = type;
  info.keyLength = length;
  info.descending = descending;
  return TagDef{info, std::move(f)};
}

auto field(const char* name) {
  return [name](const DbfReader& t, int r) -> std::optional<QByteArray> { return t.field(r, name); };
}

auto substr(const char* name, int from, int length) {
  return [=](const DbfReader& t, int r) -> std::optional<QByteArray> { return t.field(r, name).mid(from - 1, length); };
}

auto ctodKey(const char* name) {
  return [name](const DbfReader& t, int r) -> std::optional<QByteArray> {
    return db::cdxDateKey(ctod(QString::fromLatin1(t.field(r, name))));
  };
}

double number(const DbfReader& t, int r, const char* name) { return t.field(r, name).trimmed().toDouble(); }

}  // namespace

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
      def("DATUM", "CTOD(B_DATUM)", CdxKeyType::Date, 8, ctodKey("B_DATUM")),
      def("HHST", "SUBSTR(KONTO,1,4)", CdxKeyType::Character, 4, substr("KONTO", 1, 4)),
      def("KONTOBEZ", "SUBSTR(KONTO,5,16)", CdxKeyType::Character, 16, substr("KONTO", 5, 16)),
      def("EMPF", "EMPF", CdxKeyType::Character, 16, field("EMPF")),
      def("LEISTUNG", "LEISTUNG", CdxKeyType::Character, 20, field("LEISTUNG")),
      def("BETRAG", "BETRAG", CdxKeyType::Numeric, 8, betrag),
      def("RDATUM", "CTOD(R_DATUM)", CdxKeyType::Date, 8, ctodKey("R_DATUM")),
      def("UEMPF", "UPPER(EMPF)", CdxKeyType::Character, 16,
          [](const DbfReader& t, int r) -> std::optional<QByteArray> { return upperAnsi(t.field(r, "EMPF")); }),
      def("KONTO", "KONTO", CdxKeyType::Character, 27, field("KONTO"), true),
      def(
          "POSITIV", "BETRAG", CdxKeyType::Numeric, 8,
          [](const DbfReader& t, int r) -> std::optional<QByteArray> {
            const double v = number(t, r, "BETRAG");
            if (v > 0) return db::cdxNumericKey(v);
            return std::nullopt;
          },
          false, "BETRAG > 0"),
  };
}

std::vector<TagDef> invFachTags() { return {def("FACH", "FACH", CdxKeyType::Character, 5, field("FACH"))}; }

std::vector<TagDef> qx1logTags() {
  return {
      def("START", "DTOS(SDATUM) + STZEIT", CdxKeyType::Character, 13,
          [](const DbfReader& t, int r) -> std::optional<QByteArray> {
            return t.field(r, "SDATUM") + t.field(r, "STZEIT");
          }),
      def(
          "SDATUM", "SDATUM", CdxKeyType::Date, 8,
          [](const DbfReader& t, int r) -> std::optional<QByteArray> {
            return db::cdxDateKey(stod(QString::fromLatin1(t.field(r, "SDATUM"))));
          },
          true),
  };
}

db::CdxFile::TypeResolver resolverFor(const std::vector<TagDef>& defs) {
  return [defs](const CdxTagInfo& info) {
    for (const TagDef& d : defs)
      if (d.info.name == info.name) return d.info.keyType;
    return CdxKeyType::Character;
  };
}

Entries expectedEntries(const DbfReader& table, const TagDef& d) {
  Entries entries;
  for (int r = 1; r <= table.recordCount(); ++r)
    if (auto k = d.key(table, r)) entries.emplace_back(*k, static_cast<std::uint32_t>(r));
  const CdxKeyType type = d.info.keyType;
  std::stable_sort(entries.begin(), entries.end(), [type](const Entry& a, const Entry& b) {
    const int c = db::cdxCompareKeys(type, a.first.constData(), b.first.constData(), static_cast<int>(a.first.size()));
    return c != 0 ? c < 0 : a.second < b.second;
  });
  if (d.info.descending) std::reverse(entries.begin(), entries.end());
  return entries;
}

const Entry* expectedSeek(const Entries& entries, CdxKeyType type, bool descending, const QByteArray& key,
                          bool* found) {
  const int length = static_cast<int>(key.size());
  for (const Entry& e : entries) {
    const int c = db::cdxCompareKeys(type, e.first.constData(), key.constData(), length);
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
  for (bool ok = cursor.goTop(); ok; ok = cursor.next()) entries.emplace_back(cursor.key(), cursor.recno());
  return entries;
}

db::CdxFunctionKeySource sourceFor(const DbfReader& table, const TagDef& d) {
  return db::CdxFunctionKeySource(static_cast<std::uint32_t>(table.recordCount()),
                                  [&table, &d](std::uint32_t recno, QByteArray& key) {
                                    auto k = d.key(table, static_cast<int>(recno));
                                    if (!k) return false;
                                    key = *k;
                                    return true;
                                  });
}

}  // namespace vz::test

#include <QProcess>
#include <cmath>

namespace vz::test {

namespace {
const char* kPerlScript = R"(use strict; use XBase::Index;
my ($file, $tag, $type) = @ARGV;
my $index = XBase::cdx->new($file, tag => $tag, type => $type) or die XBase::Index->errstr;
binmode STDOUT;
print "TAGS\t", join(",", @{$index->{tags}}), "\n";
$index->prepare_select;
while (my ($key, $recno) = $index->fetch) { print "$key\t$recno\n"; }
)";
}  // namespace

bool perlAvailable() {
  QProcess p;
  p.start(QStringLiteral("perl"), {QStringLiteral("-MXBase::Index"), QStringLiteral("-e"), QStringLiteral("1")});
  return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

PerlListing perlList(const QString& path, const QString& tag, db::CdxKeyType type) {
  QProcess p;
  p.start(QStringLiteral("perl"), {QStringLiteral("-e"), QString::fromLatin1(kPerlScript), path, tag,
                                   type == db::CdxKeyType::Character ? QStringLiteral("C") : QStringLiteral("N")});
  PerlListing listing;
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return listing;
  const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
  for (const QByteArray& line : lines) {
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
        QByteArray trimmed = key;
        while (trimmed.endsWith(' ')) trimmed.chop(1);
        same = same && trimmed == perlKey;
        break;
      }
      case db::CdxKeyType::Numeric: {
        const double v = db::cdxNumericValue(key);
        same = same && std::fabs(v - perlKey.toDouble()) <= 1e-9 * std::max(1.0, std::fabs(v));
        break;
      }
      case db::CdxKeyType::Date:
        same = same && db::cdxDateValue(key).julian() == perlKey.toLong();
        break;
    }
    if (!same)
      return "entry " + std::to_string(i) + ": ours " + key.toHex().toStdString() + "/" + std::to_string(recno) +
             " perl " + perlKey.toStdString() + "/" + std::to_string(perlRecno);
  }
  return {};
}

}  // namespace vz::test
