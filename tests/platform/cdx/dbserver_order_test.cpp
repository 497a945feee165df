#include <gtest/gtest.h>

#include <QFile>
#include <fcntl.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <functional>
#include <set>
#include <thread>

#include "cdxtestdata.h"
#include "platform/base/date.h"
#include "platform/base/error.h"
#include "platform/db/cdxfile.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "platform/db/filelocks.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using namespace vz::test;

namespace {

struct OrderReference {
  const char* base;
  std::vector<TagDef> (*tags)();
};

const OrderReference kOrderReferences[] = {{"etat2", etat2Tags}, {"inv_fach", invFachTags}, {"qx1log", qx1logTags}};

// Copies a reference table with its index into dir; returns the table's path.
QString copyReference(const char* base, const QTemporaryDir& dir) {
  const QString name = QString::fromLatin1(base);
  copyFixture(QStringLiteral("xbase/%1.cdx").arg(name), dir);
  return copyFixture(QStringLiteral("xbase/%1.dbf").arg(name), dir);
}

QList<quint32> walkOrder(DbServer& s) {
  QList<quint32> seen;
  for (s.goTop(); !s.eof(); s.skip()) seen << s.recNo();
  return seen;
}

QList<quint32> walkBackwards(DbServer& s) {
  QList<quint32> seen;
  for (s.goBottom(); !s.bof(); s.skip(-1)) seen << s.recNo();
  return seen;
}

QList<quint32> recnos(const Entries& entries) {
  QList<quint32> list;
  for (const Entry& e : entries) list << e.second;
  return list;
}

// The value a caller seeks with for a key of the tag.
Value seekValue(CdxKeyType type, const QByteArray& key) {
  switch (type) {
    case CdxKeyType::Numeric:
      return cdxNumericValue(key);
    case CdxKeyType::Date:
      return cdxDateValue(key);
    case CdxKeyType::Character:
      break;
  }
  return decode(CodePage::Ansi, key);
}

// Every tag of the table's index holds exactly the keys that the table's records give.
void expectIndexMatchesTable(const QString& table, const QString& index, const std::vector<TagDef>& defs) {
  const DbfReader reader(table);
  auto file = CdxFile::open(index, CdxFile::Access::ReadOnly, resolverFor(defs));
  EXPECT_NO_THROW(file->verify());
  ASSERT_EQ(file->tagCount(), static_cast<int>(defs.size()));
  for (const TagDef& d : defs) {
    CdxTag* tag = file->tag(d.info.name);
    ASSERT_NE(tag, nullptr) << d.info.name.toStdString();
    EXPECT_EQ(walkTag(*tag), expectedEntries(reader, d)) << d.info.name.toStdString();
  }
}

}  // namespace

TEST(DbServerOrder, ReferenceTagsWalkInTheirEnginesOrder) {
  for (const OrderReference& ref : kOrderReferences) {
    SCOPED_TRACE(ref.base);
    QTemporaryDir dir;
    const QString path = copyReference(ref.base, dir);
    const DbfReader reader(path);
    const auto defs = ref.tags();
    DbServer s(path);
    ASSERT_TRUE(s.used());
    EXPECT_FALSE(s.indexStatus().has_value());
    // The production index is open but navigation stays in record order until asked.
    EXPECT_EQ(s.indexOrd(), 0);
    ASSERT_EQ(s.orderCount(), static_cast<int>(defs.size()));
    s.setDeletedHidden(false);
    EXPECT_EQ(walkOrder(s).size(), reader.recordCount());
    EXPECT_EQ(walkOrder(s).front(), 1u);

    for (std::size_t i = 0; i < defs.size(); ++i) {
      const TagDef& d = defs[i];
      SCOPED_TRACE(d.info.name.toStdString());
      ASSERT_TRUE(s.setOrder(d.info.name.toLower()));
      EXPECT_EQ(s.indexOrd(), static_cast<int>(i + 1));
      EXPECT_EQ(s.orderInfo(OrderInfoKind::Name), Value(d.info.name));
      EXPECT_EQ(s.orderKey(), d.info.keyExpression);
      EXPECT_EQ(s.orderFor(), d.info.forExpression);
      EXPECT_EQ(s.orderDescend(), d.info.descending);
      EXPECT_FALSE(s.orderIsUnique());
      EXPECT_EQ(s.orderBagName(), QString::fromLatin1(ref.base));
      const QList<quint32> want = recnos(expectedEntries(reader, d));
      EXPECT_EQ(walkOrder(s), want);
      QList<quint32> back = want;
      std::reverse(back.begin(), back.end());
      EXPECT_EQ(walkBackwards(s), back);
      // The same order selected by number answers for the tag.
      EXPECT_EQ(s.orderKey(static_cast<int>(i + 1)), d.info.keyExpression);
    }
  }
}

TEST(DbServerOrder, DeletedSettingAndFilterApplyInIndexOrder) {
  QTemporaryDir dir;
  const QString path = copyReference("etat2", dir);
  const DbfReader reader(path);
  const TagDef empf = etat2Tags()[3];
  DbServer s(path);
  ASSERT_TRUE(s.setOrder(QStringLiteral("EMPF")));
  QList<quint32> want;
  for (const Entry& e : expectedEntries(reader, empf))
    if (!reader.deleted(static_cast<int>(e.second))) want << e.second;
  EXPECT_EQ(walkOrder(s), want);

  ASSERT_TRUE(s.setFilter(Predicate::compare(QStringLiteral("BETRAG"), CompareOp::Less, 0.0)));
  QList<quint32> negative;
  for (quint32 r : want)
    if (reader.field(static_cast<int>(r), "BETRAG").trimmed().toDouble() < 0) negative << r;
  ASSERT_FALSE(negative.isEmpty());
  EXPECT_EQ(walkOrder(s), negative);
  QList<quint32> back = negative;
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(walkBackwards(s), back);
  // skip(n) counts visible records only.
  s.goTop();
  s.skip(2);
  EXPECT_EQ(s.recNo(), negative[2]);
  s.skip(-1);
  EXPECT_EQ(s.recNo(), negative[1]);
}

TEST(DbServerOrder, SeeksFindWhatTheReferenceEngineFinds) {
  QTemporaryDir dir;
  const QString path = copyReference("etat2", dir);
  const DbfReader reader(path);
  DbServer s(path);
  s.setDeletedHidden(false);
  for (const TagDef& d : etat2Tags()) {
    SCOPED_TRACE(d.info.name.toStdString());
    ASSERT_TRUE(s.setOrder(d.info.name));
    const Entries entries = expectedEntries(reader, d);
    std::set<QByteArray> keys;
    for (const Entry& e : entries) keys.insert(e.first);
    int checked = 0;
    auto check = [&](const QByteArray& key, bool soft) {
      bool found = false;
      const Entry* want = expectedSeek(entries, d.info.keyType, d.info.descending, key, &found);
      EXPECT_EQ(s.seek(seekValue(d.info.keyType, key), soft), found) << key.toHex().toStdString();
      EXPECT_EQ(s.found(), found);
      if (found || (soft && want)) {
        ASSERT_FALSE(s.eof());
        EXPECT_EQ(s.recNo(), want->second) << key.toHex().toStdString();
      } else {
        EXPECT_TRUE(s.eof());
      }
      ++checked;
    };
    for (const QByteArray& key : keys) {
      if (++checked % 5 != 0) continue;  // every fifth key is plenty
      check(key, false);
      if (d.info.keyType == CdxKeyType::Character) {
        check(key.left(3), false);
        check(key.left(2) + "\x7f", false);  // between keys
        check(key.left(2) + "\x7f", true);
      } else {
        const double v = d.info.keyType == CdxKeyType::Numeric ? cdxNumericValue(key) : cdxDateValue(key).julian();
        const QByteArray between = d.info.keyType == CdxKeyType::Numeric
                                       ? cdxNumericKey(v + 0.001)
                                       : cdxDateKey(Date::fromJulian(static_cast<std::int32_t>(v) + 1));
        if (!keys.count(between)) {
          check(between, false);
          check(between, true);
        }
      }
    }
  }
  // A seek of the wrong type is refused with the error, and without an order there is none.
  ErrorCounter errors;
  ASSERT_TRUE(s.setOrder(QStringLiteral("BETRAG")));
  EXPECT_FALSE(s.seek(QStringLiteral("12")));
  EXPECT_EQ(s.status()->genCode, gencode::kDataType);
  ASSERT_TRUE(s.setOrder(0));
  EXPECT_FALSE(s.seek(12.0));
  EXPECT_EQ(errors.calls, 2);
}

TEST(DbServerOrder, SeekSkipsHiddenRecordsAndReportsWhatItLandsOn) {
  QTemporaryDir dir;
  const QString path = copyReference("etat2", dir);
  const DbfReader reader(path);
  DbServer s(path);
  ASSERT_TRUE(s.setOrder(QStringLiteral("HHST")));
  const Entries entries = expectedEntries(reader, etat2Tags()[1]);
  // A key whose first entry is a deleted record: the seek goes on to the next visible one.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    if (!reader.deleted(static_cast<int>(entries[i].second)) || (i > 0 && entries[i - 1].first == entries[i].first))
      continue;
    std::size_t next = i + 1;
    while (next < entries.size() && reader.deleted(static_cast<int>(entries[next].second))) ++next;
    ASSERT_LT(next, entries.size());
    const bool same = entries[next].first == entries[i].first;
    EXPECT_EQ(s.seek(QString::fromLatin1(entries[i].first)), same);
    if (same) {
      EXPECT_EQ(s.recNo(), entries[next].second);
    }
    EXPECT_EQ(s.seek(QString::fromLatin1(entries[i].first), true), same);
    EXPECT_EQ(s.recNo(), entries[next].second);
  }
  // Behind the last key: not found, at the end of the view, also when soft.
  EXPECT_FALSE(s.seek(QStringLiteral("\u00ff\u00ff"), true));
  EXPECT_TRUE(s.eof());
}

TEST(DbServerOrder, SetIndexAndTheClassOpeningSteps) {
  QTemporaryDir dir;
  const QString path = copyReference("etat2", dir);
  ErrorCounter errors;
  DbServer s(path);
  // The table class's steps: the index file by its bag name, order 1, top.
  EXPECT_TRUE(s.setIndex(QStringLiteral("ETAT2")));
  EXPECT_EQ(s.indexOrd(), 1);
  EXPECT_EQ(s.orderInfo(OrderInfoKind::Name), Value(QStringLiteral("DATUM")));
  EXPECT_EQ(s.indexExt(), QStringLiteral(".CDX"));
  EXPECT_EQ(s.orderInfo(OrderInfoKind::BagExt), Value(QStringLiteral(".CDX")));
  EXPECT_EQ(s.orderInfo(OrderInfoKind::KeyCount, QStringLiteral("POSITIV")).toNumber() > 0, true);
  // A second setIndex of the same file changes nothing.
  ASSERT_TRUE(s.setOrder(4));
  EXPECT_TRUE(s.setIndex(dir.filePath(QStringLiteral("Etat2.CDX"))));
  EXPECT_EQ(s.indexOrd(), 4);
  EXPECT_EQ(s.orderCount(), 10);
  // Questions about orders that are not there: false and empty, nothing raised.
  EXPECT_FALSE(s.setOrder(QStringLiteral("KEINE")));
  EXPECT_FALSE(s.setOrder(11));
  EXPECT_EQ(s.indexOrd(), 4);
  EXPECT_EQ(s.orderKey(QStringLiteral("KEINE")), QString());
  EXPECT_FALSE(s.orderDescend(QStringLiteral("KEINE")));
  EXPECT_TRUE(s.orderDescend(QStringLiteral("konto")));
  EXPECT_FALSE(s.setIndex(QStringLiteral("fehlt")));
  EXPECT_EQ(s.status()->osCode, oscode::kFileNotFound);
  EXPECT_EQ(errors.calls, 0);
  // setOrder(0): record order, the current record stays.
  s.goTop();
  const quint32 here = s.recNo();
  ASSERT_TRUE(s.setOrder(0));
  EXPECT_EQ(s.indexOrd(), 0);
  EXPECT_EQ(s.recNo(), here);
  // clearIndex closes the file: no orders left.
  EXPECT_TRUE(s.clearIndex());
  EXPECT_EQ(s.orderCount(), 0);
  EXPECT_FALSE(s.setOrder(1));
  s.close();
  // A table without an index file opens in record order with no orders; an exclusive open
  // takes back the header's promise of a production index.
  QFile::remove(dir.filePath(QStringLiteral("etat2.cdx")));
  EXPECT_EQ(readFile(path)[28], '\x01');
  {
    DbServer bare(path);
    EXPECT_TRUE(bare.used());
    EXPECT_EQ(bare.orderCount(), 0);
    EXPECT_FALSE(bare.indexStatus().has_value());
  }
  EXPECT_EQ(readFile(path)[28], '\x01');
  DbServer exclusive(path, {ShareMode::Exclusive});
  EXPECT_EQ(readFile(path)[28], '\0');
}

TEST(DbServerOrder, OurKeysAreTheReferenceEnginesKeys) {
  // Every record's key computed by our expressions (UPPER, CTOD, SUBSTR, numbers) is the entry
  // the reference engine wrote for it.
  QTemporaryDir dir;
  const QString path = copyReference("etat2", dir);
  DbServer s(path);
  auto file =
      CdxFile::open(dir.filePath(QStringLiteral("etat2.cdx")), CdxFile::Access::ReadOnly, resolverFor(etat2Tags()));
  for (const TagDef& d : etat2Tags()) {
    SCOPED_TRACE(d.info.name.toStdString());
    const Expression key = Expression::parse(d.info.keyExpression);
    const Expression condition = Expression::parse(d.info.forExpression);
    std::map<quint32, QByteArray> ours;
    for (quint32 r = 1; r <= s.recCount(); ++r)
      if (d.info.forExpression.isEmpty() || s.evaluateAt(condition, r).toLogic())
        ours[r] = cdxKeyOf(s.evaluateAt(key, r), d.info.keyLength);
    const Entries theirs = walkTag(*file->tag(d.info.name));
    ASSERT_EQ(theirs.size(), ours.size());
    for (const Entry& e : theirs) EXPECT_EQ(ours[e.second], e.first) << e.second;
  }
}

TEST(DbServerOrder, ChangesThroughTheServerKeepEveryTagRight) {
  QTemporaryDir dir;
  const QString path = copyReference("etat2", dir);
  {
    DbServer s(path);
    ASSERT_TRUE(s.setIndex(QStringLiteral("etat2")));
    ASSERT_TRUE(s.setOrder(QStringLiteral("EMPF")));
    // Appends with keys of every kind.
    for (int i = 0; i < 150; ++i) {
      ASSERT_TRUE(s.append());
      EXPECT_TRUE(s.fieldPut(u"KONTO", QStringLiteral("%1.1          Neu").arg(1000 + i * 7 % 100)));
      EXPECT_TRUE(s.fieldPut(u"EMPF", i % 3 ? QStringLiteral("Zöllner %1").arg(i) : QStringLiteral("Äpfel GmbH")));
      EXPECT_TRUE(s.fieldPut(u"LEISTUNG", QStringLiteral("Posten %1").arg(i)));
      EXPECT_TRUE(s.fieldPut(u"BETRAG", (i % 5 - 2) * 10.25));
      EXPECT_TRUE(s.fieldPut(u"B_DATUM", dtoc(Date::fromYmd(2025, 1 + i % 12, 1 + i % 28))));
      EXPECT_TRUE(
          s.fieldPut(u"R_DATUM", i % 4 ? dtoc(Date::fromYmd(2026, 1 + i % 12, 2)) : QStringLiteral("  .  .    ")));
    }
    // Edits that move entries, and records that leave and enter the FOR tag.
    for (quint32 r = 1; r <= 2000; r += 9) {
      ASSERT_TRUE(s.goTo(r));
      ASSERT_TRUE(s.fieldPut(u"EMPF", r % 2 ? QStringLiteral("éclair") : QStringLiteral("Weiß")));
      ASSERT_TRUE(s.fieldPut(u"BETRAG", r % 3 ? -1.0 * r : 1.0 * r));
      ASSERT_TRUE(s.fieldPut(u"B_DATUM", QStringLiteral("  .  .    ")));
    }
    for (quint32 r = 5; r <= 2100; r += 17) {
      ASSERT_TRUE(s.goTo(r));
      ASSERT_TRUE(s.deleted() ? s.recall() : s.deleteRecord());
    }
  }
  expectIndexMatchesTable(path, dir.filePath(QStringLiteral("etat2.cdx")), etat2Tags());
}

TEST(DbServerOrder, TheCurrentRecordMovesWithItsNewKey) {
  QTemporaryDir dir;
  const QString path = copyReference("inv_fach", dir);
  DbServer s(path);
  ASSERT_TRUE(s.setIndex(QStringLiteral("inv_fach")));
  s.setDeletedHidden(false);
  const QList<quint32> before = walkOrder(s);
  s.goTop();
  const quint32 first = s.recNo();
  // Renaming the first subject to the end of the order: the next skip goes on from there.
  ASSERT_TRUE(s.fieldPut(u"FACH", QStringLiteral("ÿÿÿ")));
  s.skip();
  EXPECT_TRUE(s.eof());
  s.goBottom();
  EXPECT_EQ(s.recNo(), first);
  s.skip(-1);
  EXPECT_EQ(s.recNo(), before.back());
  // A record reached by number joins the order where its key stands.
  ASSERT_TRUE(s.goTo(before[5]));
  s.skip();
  EXPECT_EQ(s.recNo(), before[6]);
  ASSERT_TRUE(s.goTo(before[5]));
  s.skip(-1);
  EXPECT_EQ(s.recNo(), before[4]);
}

TEST(DbServerOrder, PackZapAndReindexRebuildEveryTag) {
  QTemporaryDir dir;
  const QString path = copyReference("etat2", dir);
  const QString index = dir.filePath(QStringLiteral("etat2.cdx"));
  {
    DbServer s(path, {ShareMode::Exclusive});
    ASSERT_TRUE(s.setIndex(index));
    ASSERT_TRUE(s.pack());
    EXPECT_EQ(s.recCount(), 2000u - 2000u / 13);
    EXPECT_EQ(s.indexOrd(), 1);
  }
  expectIndexMatchesTable(path, index, etat2Tags());
  {
    DbServer s(path, {ShareMode::Exclusive});
    s.goTo(10);
    EXPECT_TRUE(s.fieldPut(u"EMPF", QStringLiteral("Aaron")));
    ASSERT_TRUE(s.reindex());
  }
  expectIndexMatchesTable(path, index, etat2Tags());
  {
    DbServer s(path, {ShareMode::Exclusive});
    ASSERT_TRUE(s.zap());
    EXPECT_EQ(s.orderCount(), 10);
    EXPECT_EQ(s.orderInfo(OrderInfoKind::KeyCount, QStringLiteral("EMPF")).toNumber(), 0.0);
    ASSERT_TRUE(s.append());
    EXPECT_TRUE(s.fieldPut(u"EMPF", QStringLiteral("Einziger")));
    ASSERT_TRUE(s.setOrder(QStringLiteral("EMPF")));
    EXPECT_TRUE(s.seek(QStringLiteral("Ein")));
    EXPECT_EQ(s.recNo(), 1u);
  }
  expectIndexMatchesTable(path, index, etat2Tags());
  // After clearIndex nothing follows the changes (the reorganisation packs that way).
  {
    DbServer s(path, {ShareMode::Exclusive});
    ASSERT_TRUE(s.clearIndex());
    ASSERT_TRUE(s.append());
  }
  auto file = CdxFile::open(index, CdxFile::Access::ReadOnly, resolverFor(etat2Tags()));
  EXPECT_EQ(file->tag(u"EMPF")->keyCount(), 1u);
}

TEST(DbServerOrder, AnotherServersChangeIsSeenByTheNextSeekAndSkip) {
  QTemporaryDir dir;
  const QString path = copyReference("inv_fach", dir);
  DbServer reader(path), writer(path);
  ASSERT_TRUE(reader.setIndex(QStringLiteral("inv_fach")));
  ASSERT_TRUE(writer.setIndex(QStringLiteral("inv_fach")));
  EXPECT_FALSE(reader.seek(QStringLiteral("QQ")));
  ASSERT_TRUE(writer.append());
  ASSERT_TRUE(writer.fieldPut(u"FACH", QStringLiteral("QQ")));
  ASSERT_TRUE(writer.fieldPut(u"BEZEICHN", QStringLiteral("Quantenphysik")));
  ASSERT_TRUE(reader.seek(QStringLiteral("QQ")));
  EXPECT_EQ(reader.recNo(), writer.recNo());
  EXPECT_EQ(reader.fieldGet(u"BEZEICHN").toString().trimmed(), QStringLiteral("Quantenphysik"));
  // A walkOrder that is under way meets the new key at its place.
  reader.goBottom();
  const quint32 last = reader.recNo();
  reader.skip(-1);
  ASSERT_TRUE(writer.goTo(last));
  ASSERT_TRUE(writer.fieldPut(u"FACH", QStringLiteral("A")));  // the last one moves to the front
  reader.skip();
  EXPECT_TRUE(reader.eof());
  reader.goTop();
  EXPECT_EQ(reader.recNo(), last);
}

// A seek that does not take the index lock must still never read an index another server is
// half-way through changing: here its pages are new, its change counter the old one and the
// index write lock held, as between a change's last page and its counter. The seek waits for
// the lock (and gives up with the lock error) instead of answering from the old pages.
TEST(DbServerOrder, ASeekNeverReadsAnIndexHalfWayThroughAChange) {
  QTemporaryDir dir;
  const QString path = copyReference("inv_fach", dir);
  const QString index = dir.filePath(QStringLiteral("inv_fach.cdx"));
  DbServer reader(path), writer(path);
  ASSERT_TRUE(reader.setIndex(QStringLiteral("inv_fach")));
  ASSERT_TRUE(writer.setIndex(QStringLiteral("inv_fach")));
  EXPECT_FALSE(reader.seek(QStringLiteral("QQ")));      // the old pages are in its cache now
  const QByteArray before = readFile(index).mid(4, 8);  // free list and change counter
  ASSERT_TRUE(writer.goTo(1));
  ASSERT_TRUE(writer.fieldPut(u"FACH", QStringLiteral("QQ")));
  ASSERT_TRUE(writer.unlock());
  const QByteArray after = readFile(index).mid(4, 8);
  ASSERT_NE(before, after);

  const int cdx = ::open(QFile::encodeName(index).constData(), O_RDWR);
  const int dbf = ::open(QFile::encodeName(path).constData(), O_RDWR);
  ASSERT_GE(cdx, 0);
  ASSERT_GE(dbf, 0);
  ASSERT_EQ(::pwrite(cdx, before.constData(), 8, 4), 8);
  ASSERT_EQ(locks::set(dbf, locks::Kind::Write, locks::kIndexSlot, 1), locks::Result::Ok);
  EXPECT_FALSE(reader.seek(QStringLiteral("QQ")));
  ASSERT_TRUE(reader.status());
  EXPECT_EQ(reader.status()->genCode, gencode::kLock);

  // The change finishes: the next seek finds it.
  ASSERT_EQ(::pwrite(cdx, after.constData(), 8, 4), 8);
  ::close(dbf);
  ::close(cdx);
  ASSERT_TRUE(reader.seek(QStringLiteral("QQ")));
  EXPECT_EQ(reader.recNo(), 1u);
}

// A record a server appends joins the orders in the file once, when the server lets it go:
// committed, unlocked, left for another record, closed. A server of another thread (or process)
// finds it from then on; servers of the same thread at once (above).
TEST(DbServerOrder, AnAppendedRecordReachesTheOrdersWhenItsServerLetsItGo) {
  QTemporaryDir dir;
  const QString path = copyReference("inv_fach", dir);
  const auto foundElsewhere = [&](const QString& key) {
    bool found = false;
    std::thread other([&] {
      DbServer reader(path);
      found = reader.setIndex(QStringLiteral("inv_fach")) && reader.seek(key);
    });
    other.join();
    return found;
  };
  const std::vector<std::pair<const char*, std::function<void(DbServer&)>>> letGo = {
      {"commit", [](DbServer& s) { EXPECT_TRUE(s.commit()); }},
      {"unlock", [](DbServer& s) { s.unlock(); }},
      {"goTo", [](DbServer& s) { s.goTo(1); }},
      {"append", [](DbServer& s) { EXPECT_TRUE(s.append()); }},
      {"close", [](DbServer& s) { s.close(); }},
  };
  int n = 0;
  for (const auto& [how, go] : letGo) {
    SCOPED_TRACE(how);
    const QString key = QStringLiteral("Q%1").arg(++n);
    DbServer writer(path);
    ASSERT_TRUE(writer.setIndex(QStringLiteral("inv_fach")));
    ASSERT_TRUE(writer.append());
    ASSERT_TRUE(writer.fieldPut(u"FACH", QStringLiteral("ZZ")));
    ASSERT_TRUE(writer.fieldPut(u"FACH", key));
    EXPECT_FALSE(foundElsewhere(key));
    go(writer);
    EXPECT_TRUE(foundElsewhere(key));
    EXPECT_FALSE(foundElsewhere(QStringLiteral("ZZ")));
  }
  // Every record has its one entry in every tag.
  expectIndexMatchesTable(path, dir.filePath(QStringLiteral("inv_fach.cdx")), invFachTags());
}
