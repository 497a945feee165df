/*
 * Checks the index layer against reference index files: tag definitions, full walks in the order
 * the table records give, seeks, cursor movement, and edits that must leave the file consistent.
 * Expected entries are built from the matching table, read through DbfReader, and the tag
 * definitions. expectedSeek derives what a seek must find from those entries, and checkSeek
 * compares both soft and exact seeks with it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <set>

#include "cdxtestdata.h"
#include "platform/base/error.h"
#include "platform/db/cdxfile.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using namespace vz::test;

namespace {

// Pairs a table fixture with its index fixture and the function that gives that index's tag
// definitions.
struct Reference {
  const char* table;
  const char* index;
  std::vector<TagDef> (*tags)();
};

const Reference kReferences[] = {
    {"xbase/etat2.dbf", "xbase/etat2.cdx", etat2Tags},
    {"xbase/inv_fach.dbf", "xbase/inv_fach.cdx", invFachTags},
    {"xbase/qx1log.dbf", "xbase/qx1log.cdx", qx1logTags},
};

// expectedSeek gives the entry a soft seek must land on (null when none lies at or after the key)
// and whether the key counts as found; the exact seek must reach the same record only when found.
void checkSeek(CdxTag& tag, const TagDef& d, const Entries& entries, const QByteArray& key) {
  bool found = false;
  const Entry* want = expectedSeek(entries, d.info.keyType, d.info.descending, key, &found);
  CdxCursor cursor(tag);
  SCOPED_TRACE(d.info.name.toStdString() + " " + key.toHex().toStdString());
  EXPECT_EQ(cursor.seek(key, true), found);
  if (!want) {
    EXPECT_TRUE(cursor.atEnd());
    return;
  }
  ASSERT_TRUE(cursor.isValid());
  EXPECT_EQ(cursor.recno(), want->second);
  EXPECT_EQ(cursor.key(), want->first);
  // The exact form finds the same entry or goes to the end.
  CdxCursor exact(tag);
  // An exact miss must leave the cursor invalid.
  EXPECT_EQ(exact.seek(key, false), found);
  EXPECT_EQ(exact.isValid(), found);
  if (found) {
    EXPECT_EQ(exact.recno(), want->second);
  }
}

}  // namespace

TEST(CdxReference, TagsAreListedInCreationOrderWithTheirDefinitions) {
  auto file = CdxFile::open(fixture("xbase/etat2.cdx"), CdxFile::Access::ReadOnly, resolverFor(etat2Tags()));
  const auto defs = etat2Tags();
  ASSERT_EQ(file->tagCount(), static_cast<int>(defs.size()));
  for (int i = 0; i < file->tagCount(); ++i) {
    const CdxTagInfo& info = file->tag(i)->info();
    const CdxTagInfo& want = defs[static_cast<std::size_t>(i)].info;
    EXPECT_EQ(info.name, want.name);
    EXPECT_EQ(info.keyExpression, want.keyExpression);
    EXPECT_EQ(info.forExpression, want.forExpression);
    EXPECT_EQ(info.keyLength, want.keyLength) << want.name.toStdString();
    EXPECT_EQ(info.descending, want.descending) << want.name.toStdString();
    // None of the etat2 tags is unique.
    EXPECT_FALSE(info.unique);
  }
  // A lowercase name finds the same tag object as its index, and an unknown name yields nullptr.
  EXPECT_EQ(file->tag(u"uempf"), file->tag(7));
  EXPECT_EQ(file->tag(u"NONE"), nullptr);
}

TEST(CdxReference, EveryTagWalksInTheOrderTheRecordsGive) {
  for (const Reference& ref : kReferences) {
    const DbfReader table(fixture(QString::fromLatin1(ref.table)));
    const auto defs = ref.tags();
    auto file = CdxFile::open(fixture(QString::fromLatin1(ref.index)), CdxFile::Access::ReadOnly, resolverFor(defs));
    // Every listed tag must be present, and the file must hold no extra ones.
    ASSERT_EQ(file->tagCount(), static_cast<int>(defs.size())) << ref.index;
    for (const TagDef& d : defs) {
      CdxTag* tag = file->tag(d.info.name);
      ASSERT_NE(tag, nullptr) << d.info.name.toStdString();
      const Entries want = expectedEntries(table, d);
      EXPECT_EQ(walkTag(*tag), want) << ref.index << " " << d.info.name.toStdString();
      // keyCount must agree with the walk, so a stored count cannot drift from the entries.
      EXPECT_EQ(tag->keyCount(), want.size());
    }
    EXPECT_NO_THROW(file->verify());
  }
}

TEST(CdxReference, SeeksFindWhatTheRecordsHold) {
  const DbfReader table(fixture("xbase/etat2.dbf"));
  const auto defs = etat2Tags();
  auto file = CdxFile::open(fixture("xbase/etat2.cdx"), CdxFile::Access::ReadOnly, resolverFor(defs));
  for (const TagDef& d : defs) {
    CdxTag& tag = *file->tag(d.info.name);
    const Entries entries = expectedEntries(table, d);
    // Each distinct key is probed once, even where several records share it.
    std::set<QByteArray> keys;
    for (const Entry& e : entries) keys.insert(e.first);
    for (const QByteArray& key : keys) {
      checkSeek(tag, d, entries, key);
      if (d.info.keyType == CdxKeyType::Character) {
        checkSeek(tag, d, entries, key.left(3));           // partial key
        checkSeek(tag, d, entries, key.left(2) + "\x7f");  // between keys: soft seek
      } else {
        // Date keys are Julian days encoded like numbers, so a numeric key built from the day plus
        // 0.001 falls between one day and the next.
        const double v = d.info.keyType == CdxKeyType::Numeric ? cdxNumericValue(key) : cdxDateValue(key).julian();
        checkSeek(tag, d, entries, cdxNumericKey(v + 0.001));  // between keys
      }
    }
    // Before the first and behind the last key.
    if (d.info.keyType == CdxKeyType::Character) {
      checkSeek(tag, d, entries, QByteArray(" "));
      checkSeek(tag, d, entries, QByteArray("\xff"));
    } else {
      checkSeek(tag, d, entries, cdxNumericKey(-1e12));
      checkSeek(tag, d, entries, cdxNumericKey(1e12));
    }
  }
  // The partial key of a name with an umlaut finds it behind the plain letter.
  CdxCursor empf(*file->tag(u"EMPF"));
  // The single byte is a partial key; the entry just before the match shows where collation placed
  // the accented byte.
  ASSERT_TRUE(empf.seek("\xc4"));
  EXPECT_TRUE(empf.key().startsWith("\xc4hre"));
  ASSERT_TRUE(empf.prev());
  EXPECT_TRUE(empf.key().startsWith("Apfel KG"));
}

TEST(CdxReference, CursorsMoveBothWaysAndStopAtTheEnds) {
  auto file = CdxFile::open(fixture("xbase/qx1log.cdx"), CdxFile::Access::ReadOnly, resolverFor(qx1logTags()));
  CdxCursor c(*file->tag(u"SDATUM"));  // descending: the latest date first
  ASSERT_TRUE(c.goTop());
  // goTop on this descending tag gives record 30, and prev from the top moves before the first
  // entry.
  EXPECT_EQ(c.recno(), 30u);
  EXPECT_FALSE(c.prev());
  EXPECT_TRUE(c.atBegin());
  ASSERT_TRUE(c.next());  // from the beginning to the first entry
  EXPECT_EQ(c.recno(), 30u);
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.recno(), 29u);
  ASSERT_TRUE(c.goBottom());
  EXPECT_EQ(c.recno(), 1u);
  EXPECT_FALSE(c.next());
  EXPECT_TRUE(c.atEnd());
  ASSERT_TRUE(c.prev());  // from the end back to the last entry
  EXPECT_EQ(c.recno(), 1u);
  // goTo needs both the key and the record number: record 2 with that date exists and record 3
  // does not, and a failed goTo leaves the cursor at the end.
  ASSERT_TRUE(c.goTo(cdxDateKey(ctod(u"07.01.2026")), 2));
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.recno(), 1u);
  EXPECT_FALSE(c.goTo(cdxDateKey(ctod(u"07.01.2026")), 3));
  EXPECT_TRUE(c.atEnd());
}

TEST(CdxReference, ChangesThroughOurLayerKeepTheFileConsistent) {
  QTemporaryDir dir;
  const QString path = copyFixture("xbase/etat2.cdx", dir, "etat2.cdx");
  const DbfReader table(fixture("xbase/etat2.dbf"));
  const auto defs = etat2Tags();
  auto file = CdxFile::open(path, CdxFile::Access::ReadWrite, resolverFor(defs));

  // The model: each tag's key per record.
  std::vector<std::map<std::uint32_t, std::optional<QByteArray>>> model(defs.size());
  // The model starts from each record's key in the table; a nullopt key stands for a record the
  // tag leaves out.
  for (std::size_t t = 0; t < defs.size(); ++t)
    for (int r = 1; r <= table.recordCount(); ++r) model[t][static_cast<std::uint32_t>(r)] = defs[t].key(table, r);

  // change passes the model's current key as the old key (none for a record not yet in the model)
  // and then stores the new one, so replace gets the key the index holds for that record.
  auto change = [&](std::size_t t, std::uint32_t recno, std::optional<QByteArray> key) {
    CdxTag* tag = file->tag(defs[t].info.name);
    auto it = model[t].find(recno);
    tag->replace(recno, it == model[t].end() ? std::nullopt : it->second, key);
    model[t][recno] = std::move(key);
  };
  // Appends: 300 new records with keys of every kind, also copies of existing ones.
  for (std::uint32_t recno = 2001; recno <= 2300; ++recno) {
    // Record 2001 copies record 2 and 2300 copies record 301, so the appended keys join runs of
    // equal keys.
    const int source = static_cast<int>(recno % 2000) + 1;
    for (std::size_t t = 0; t < defs.size(); ++t) change(t, recno, defs[t].key(table, source));
  }
  // Edits: new payees (a changed key moves its entry) and amounts that leave the FOR condition.
  for (std::uint32_t recno = 1; recno <= 2000; recno += 7) {
    // Odd record numbers get one payee and even ones another, both with bytes above 0x7F, so many
    // records share two keys.
    const QByteArray payee = cdxCharacterKey(QByteArrayView(recno % 2 ? "Zyklop \xdc" : "\xc4rmel"), 16);
    // Tags 3 and 7 get the payee and its upperAnsi form, tag 5 a negative amount, and tag 9 no
    // key.
    change(3, recno, payee);
    change(7, recno, upperAnsi(payee));
    change(5, recno, cdxNumericKey(-1.0 * recno));
    change(9, recno, std::nullopt);
  }
  // Removals from the FOR tag and from a date tag.
  for (std::uint32_t recno = 3; recno <= 2000; recno += 11) {
    change(6, recno, std::nullopt);
    change(9, recno, std::nullopt);
  }
  EXPECT_NO_THROW(file->verify());
  // Builds each tag's expected walk from the model, sorted by cdxCompareKeys and then record
  // number and reversed for descending tags, and compares it with the file's walk.
  auto check = [&](CdxFile& f) {
    for (std::size_t t = 0; t < defs.size(); ++t) {
      Entries want;
      for (const auto& [recno, key] : model[t])
        if (key) want.emplace_back(*key, recno);
      const CdxKeyType type = defs[t].info.keyType;
      std::sort(want.begin(), want.end(), [type](const Entry& a, const Entry& b) {
        const int c = cdxCompareKeys(type, a.first.constData(), b.first.constData(), static_cast<int>(a.first.size()));
        return c != 0 ? c < 0 : a.second < b.second;
      });
      if (defs[t].info.descending) std::reverse(want.begin(), want.end());
      EXPECT_EQ(walkTag(*f.tag(defs[t].info.name)), want) << defs[t].info.name.toStdString();
    }
  };
  check(*file);
  // Closing and reopening read-only checks that the changes reached the file itself.
  file->close();
  auto reopened = CdxFile::open(path, CdxFile::Access::ReadOnly, resolverFor(defs));
  EXPECT_NO_THROW(reopened->verify());
  check(*reopened);
}
