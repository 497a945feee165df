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
