#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <random>

#include "cdxtestdata.h"
#include "platform/base/error.h"
#include "platform/db/cdxkey.h"
#include "platform/db/cdxsort.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "support/cdxentries.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using namespace vz::test;

namespace {

DbStructure smallStructure() {
  return {{QStringLiteral("NAME"), QLatin1Char('C'), 10}, {QStringLiteral("N"), QLatin1Char('N'), 5, 0}};
}

// A table of (NAME, N) records with the orders NAME and ODD (NAME for odd N).
QString tableWithOrders(const QString& path, const QList<std::pair<QString, int>>& records) {
  EXPECT_TRUE(DbServer::create(path, smallStructure()));
  DbServer s(path, {ShareMode::Exclusive});
  for (const auto& [name, n] : records) {
    EXPECT_TRUE(s.append());
    EXPECT_TRUE(s.fieldPut(1, name));
    EXPECT_TRUE(s.fieldPut(2, n));
  }
  EXPECT_TRUE(s.createOrder(QStringLiteral("NAME"), QString(), QStringLiteral("NAME")));
  OrderCondition odd;
  odd.forCondition = QStringLiteral("N % 2 = 1");
  EXPECT_TRUE(s.setOrderCondition(odd));
  EXPECT_TRUE(s.createOrder(QStringLiteral("ODD"), QString(), QStringLiteral("NAME")));
  s.close();
  return path;
}

QList<quint32> walk(DbServer& s, bool backwards = false) {
  QList<quint32> seen;
  if (backwards) {
    for (s.goBottom(); !s.bof() && !s.eof(); s.skip(-1)) seen.prepend(s.recNo());
    return seen;
  }
  for (s.goTop(); !s.eof(); s.skip()) seen << s.recNo();
  return seen;
}

quint32 countOnDisk(const QString& path) { return dbfHeader(readFile(path)).recordCount; }

// Six records A, B, C, E, F, D (amounts 1–5 and 7) with their orders, in `dir`.
QString sixRecords(const QTemporaryDir& dir) {
  return tableWithOrders(dir.filePath(QStringLiteral("t.dbf")), {{QStringLiteral("A"), 1},
                                                                 {QStringLiteral("B"), 2},
                                                                 {QStringLiteral("C"), 3},
                                                                 {QStringLiteral("E"), 4},
                                                                 {QStringLiteral("F"), 5},
                                                                 {QStringLiteral("D"), 7}});
}

}  // namespace

// The index still names record 6, which a crash took from the table: a walk stops at that entry
// with the damage raised (forwards and backwards, deleted records shown or hidden), as does a seek
// that meets it; the check finds it also in the order with a condition.
TEST(DbServerDamage, EntriesBehindTheLastRecordStopTheWalkWithTheDamage) {
  QTemporaryDir dir;
  const QString path = sixRecords(dir);
  QByteArray bytes = readFile(path);
  const DbfHeader h = dbfHeader(bytes);
  bytes.truncate(h.headerLength + 5 * h.recordLength);
  bytes.append('\x1A');
  setDbfRecordCount(bytes, 5);
  writeFile(path, bytes);

  const struct {
    const char* tag;
    QList<quint32> before;  // the records in front of D's entry (record 6)
    QList<quint32> after;   // and behind it
  } orders[] = {{"NAME", {1, 2, 3}, {4, 5}}, {"ODD", {1, 3}, {5}}};
  // Record 6 (D, 7) sorts between C and E in both.
  for (const auto& o : orders) {
    SCOPED_TRACE(o.tag);
    for (const bool hidden : {false, true}) {
      for (const bool backwards : {false, true}) {
        ErrorCounter raised;
        DbServer s(path);
        ASSERT_TRUE(s.used());
        s.setDeletedHidden(hidden);
        ASSERT_TRUE(s.setOrder(QString::fromLatin1(o.tag)));
        EXPECT_EQ(walk(s, backwards), backwards ? o.after : o.before);
        EXPECT_EQ(raised.calls, 1);
        EXPECT_TRUE(s.eof());
        ASSERT_TRUE(s.indexStatus().has_value());
        EXPECT_EQ(s.indexStatus()->genCode, gencode::kCorruption);
        EXPECT_EQ(s.indexOrd(), 0) << "the damaged file is closed";
      }
      ErrorCounter raised;
      DbServer s(path);
      s.setDeletedHidden(hidden);
      ASSERT_TRUE(s.setOrder(QString::fromLatin1(o.tag)));
      EXPECT_FALSE(s.checkOrder(QString::fromLatin1(o.tag)));
      // A seek that lands on the entry of record 6 raises the damage too.
      EXPECT_FALSE(s.seek(QStringLiteral("D"), true));
      EXPECT_TRUE(s.eof());
      EXPECT_EQ(raised.calls, 1);
    }
  }
  // Built anew, the orders are whole again.
  DbServer x(path, {ShareMode::Exclusive});
  ASSERT_TRUE(x.reindex());
  EXPECT_TRUE(x.checkOrder(QStringLiteral("NAME")));
  EXPECT_TRUE(x.checkOrder(QStringLiteral("ODD")));
}

// Entries whose record number was damaged while the key count stayed right: a walk never steps
// past an entry that names no record (it stops there with the damage raised) and never visits a
// record twice from the same entry; the check finds every kind, in shared use as in exclusive
// use, also in the order with a condition; a rebuilt order is whole again.
TEST(DbServerDamage, DamagedRecordNumbersAreFoundByTheCheck) {
  using Entries = std::vector<std::pair<QByteArray, std::uint32_t>>;
  const struct Case {
    const char* what;
    const char* tag;
    std::function<void(Entries&)> damage;
    QList<quint32> walk;  // the walk in the damaged order
    bool walkReports;     // the walk itself finds the damage
  } cases[] = {
      {"first entry names record 0", "NAME", [](Entries& e) { e[0].second = 0; }, {}, true},
      {"last entry names record 0", "NAME", [](Entries& e) { e.back().second = 0; }, {1, 2, 3, 6, 4}, true},
      {"entry names a record behind the last", "NAME", [](Entries& e) { e[1].second = 99; }, {1}, true},
      {"two entries swapped",
       "NAME",
       [](Entries& e) { std::swap(e[0].second, e[1].second); },
       {2, 1, 3, 6, 4, 5},
       false},
      {"one record named twice", "NAME", [](Entries& e) { e[0].second = 3; }, {3, 2, 3, 6, 4, 5}, false},
      {"entry moved to a record the condition leaves out",
       "ODD",
       [](Entries& e) { e[1].second = 2; },
       {1, 2, 6, 5},
       false},
      {"record without its entry", "NAME", [](Entries& e) { e.erase(e.begin() + 2); }, {1, 2, 6, 4, 5}, false},
      {"no entries at all", "NAME", [](Entries& e) { e.clear(); }, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = sixRecords(dir);
    changeEntries(dir.filePath(QStringLiteral("t.cdx")), QString::fromLatin1(c.tag), c.damage);
    {
      ErrorCounter raised;
      DbServer s(path);
      ASSERT_TRUE(s.used());
      EXPECT_FALSE(s.checkOrder(QString::fromLatin1(c.tag)));
      ASSERT_TRUE(s.setOrder(QString::fromLatin1(c.tag)));
      EXPECT_EQ(walk(s), c.walk);
      EXPECT_EQ(raised.calls, c.walkReports ? 1 : 0);
    }
    DbServer x(path, {ShareMode::Exclusive});
    ASSERT_TRUE(x.used());
    EXPECT_FALSE(x.checkOrder(QString::fromLatin1(c.tag)));
    ASSERT_TRUE(x.indexStatus().has_value());
    EXPECT_EQ(x.indexStatus()->genCode, gencode::kCorruption);
    EXPECT_TRUE(x.indexStatus()->description.startsWith(QStringLiteral("Die Indexdatei ist beschädigt")));
    ASSERT_TRUE(x.reindex());
    EXPECT_TRUE(x.checkOrder(QStringLiteral("NAME")));
    EXPECT_TRUE(x.checkOrder(QStringLiteral("ODD")));
  }
}

// In exclusive use the count reaches the file before an index names a record, and at every
// commit: a crash leaves a table whose index names no missing record and that other tools read.
TEST(DbServerDamage, ExclusiveWritesPutTheCountOnDiskBeforeTheIndex) {
  QTemporaryDir dir;
  const QString path = tableWithOrders(dir.filePath(QStringLiteral("t.dbf")), {{QStringLiteral("A"), 1}});
  {
    DbServer s(path, {ShareMode::Exclusive});
    ASSERT_TRUE(s.used());
    for (int i = 2; i <= 4; ++i) {
      ASSERT_TRUE(s.append());
      ASSERT_TRUE(s.fieldPut(1, QStringLiteral("N%1").arg(i)));
      EXPECT_EQ(countOnDisk(path), quint32(i));
    }
  }
  const QString plain = dir.filePath(QStringLiteral("p.dbf"));
  ASSERT_TRUE(DbServer::create(plain, smallStructure()));
  DbServer s(plain, {ShareMode::Exclusive});
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(s.append());
  ASSERT_TRUE(s.commit());
  EXPECT_EQ(countOnDisk(plain), 5u);
  for (int i = 6; i <= 8; ++i) ASSERT_TRUE(s.append());
  ASSERT_TRUE(s.createOrder(QStringLiteral("NAME"), QString(), QStringLiteral("NAME")));
  EXPECT_EQ(countOnDisk(plain), 8u);
  EXPECT_EQ(QFileInfo(plain).size(), dbfHeader(readFile(plain)).headerLength + 8 * 16 + 1);
}

// On a full disk every refused append leaves table and orders exactly as they were.
TEST(DbServerDamage, AppendsRefusedOnAFullDiskLeaveTableAndOrdersAsBefore) {
  QTemporaryDir base;
  const QString mount = base.filePath(QStringLiteral("small"));
  QDir().mkpath(mount);
  if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                  QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mount}) != 0)
    GTEST_SKIP() << "needs to mount a small tmpfs (root)";
  struct Unmount {
    QString path;
    ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path}); }
  } unmount{mount};

  const QString path = tableWithOrders(mount + QStringLiteral("/t.dbf"), {{QStringLiteral("A"), 1}});
  const auto check = [&](quint32 records) {
    EXPECT_EQ(countOnDisk(path), records);
    EXPECT_EQ(QFileInfo(path).size(), dbfHeader(readFile(path)).headerLength + qint64(records) * 16 + 1);
    DbServer r(path, {ShareMode::Shared, true});
    r.setDeletedHidden(false);
    EXPECT_EQ(r.recCount(), records);
    EXPECT_EQ(r.orderInfo(OrderInfoKind::KeyCount, QStringLiteral("NAME")).toNumber(), double(records));
    r.setOrder(QStringLiteral("NAME"));
    EXPECT_EQ(quint32(walk(r).size()), records);
    EXPECT_TRUE(r.checkOrder(QStringLiteral("ODD")));
  };
  // Space set aside now is given back before the second round, which fills it again.
  const QString filler = mount + QStringLiteral("/filler");
  writeFile(filler, QByteArray(16 * 1024, 'x'));
  for (const ShareMode mode : {ShareMode::Shared, ShareMode::Exclusive}) {
    SCOPED_TRACE(mode == ShareMode::Shared ? "shared" : "exclusive");
    if (mode == ShareMode::Exclusive) QFile::remove(filler);
    quint32 records = 0;
    int refused = 0;
    {
      DbServer s(path, {mode});
      ASSERT_TRUE(s.used());
      records = s.recCount();
      for (int i = 0; i < 20000 && refused < 3; ++i) {
        if (!s.append()) {
          ++refused;
          continue;
        }
        ++records;
        EXPECT_TRUE(s.fieldPut(1, QStringLiteral("R%1").arg(i, 8, 10, QLatin1Char('0'))));
        EXPECT_TRUE(s.fieldPut(2, i));
      }
      EXPECT_EQ(refused, 3) << "the disk never filled";
      EXPECT_EQ(s.recCount(), records);
    }
    check(records);
  }
}

// Keys sorted in a small memory (runs merged from a temporary file) come out in the tag's order:
// collation of character keys (umlauts behind their letters), byte order of numbers, equal keys
// by record number.
TEST(CdxSort, RunsMergedFromATemporaryFileKeepTheTagsOrder) {
  std::mt19937 rng(7);
  const char letters[] = {'A', 'a', 'O', '\xD6', '\xF6', 'U', '\xDC', 'z', ' ', 's', '\xDF', '0'};
  const std::pair<CdxKeyType, int> kinds[] = {
      {CdxKeyType::Character, 3}, {CdxKeyType::Character, 20}, {CdxKeyType::Character, 40}, {CdxKeyType::Numeric, 8}};
  for (const auto& [type, length] : kinds) {
    SCOPED_TRACE(length);
    std::vector<std::pair<QByteArray, std::uint32_t>> entries;
    cdxstore::KeySorter sorter(length, type, QDir::tempPath(), 4096);
    for (std::uint32_t recno = 1; recno <= 5000; ++recno) {
      QByteArray key;
      if (type == CdxKeyType::Character)
        // Long keys share most of their bytes, so that ties reach the last ones.
        for (int i = 0; i < length; ++i)
          key.append(i < length - 3 && length > 16 ? 'K' : letters[rng() % std::size(letters)]);
      else
        key = cdxNumericKey(double(int(rng() % 200) - 100) / 4);
      entries.emplace_back(key, recno);
      sorter.add(key.constData(), recno);
    }
    sorter.finish();
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
      const int c = cdxCompareKeys(type, a.first.constData(), b.first.constData(), length);
      return c != 0 ? c < 0 : a.second < b.second;
    });
    for (const auto& [key, recno] : entries) {
      const char* e = sorter.next();
      ASSERT_NE(e, nullptr);
      std::uint32_t r = 0;
      std::memcpy(&r, e + length, sizeof r);
      ASSERT_EQ(QByteArray(e, length), key);
      ASSERT_EQ(r, recno);
    }
    EXPECT_EQ(sorter.next(), nullptr);
  }
}

// Keys read straight from the record (a field, SUBSTR of one, CTOD of one, a number field) put
// the records in the same order as the same keys worked out by the expression engine, also for
// bytes the code page has no character for, umlauts, blank and invalid dates.
TEST(DirectKeys, SameOrderAsTheExpressionEngine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("k.dbf"));
  ASSERT_TRUE(DbServer::create(path, {{QStringLiteral("NAME"), QLatin1Char('C'), 8},
                                      {QStringLiteral("DAT"), QLatin1Char('C'), 10},
                                      {QStringLiteral("BETRAG"), QLatin1Char('N'), 8, 2}}));
  const char* const names[] = {
      "M\xFC"
      "ller",
      "Muller",
      "\x81"
      "bad",
      "zz",
      "",
      "\xC4"
      "pfel",
      "Apfel",
      "  lead"};
  const char* const dates[] = {"01.02.2025", "31.02.2025", "1.2.25",     "",
                               "15.06.1999", "xx.yy.zzzz", "01.01.2000", "31.12.2024"};
  const double amounts[] = {-1.5, 0, 12.25, -0.01, 99999.99, 3, -2000, 0.5};
  {
    DbServer s(path, {ShareMode::Exclusive});
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(s.append());
      // Raw bytes, as another program may have written them.
      ASSERT_TRUE(s.fieldPut(1, QString::fromLatin1(names[i])));
      ASSERT_TRUE(s.fieldPut(2, QString::fromLatin1(dates[i])));
      ASSERT_TRUE(s.fieldPut(3, amounts[i]));
    }
  }
  QByteArray bytes = readFile(path);
  const DbfHeader h = dbfHeader(bytes);
  bytes[h.headerLength + 2 * h.recordLength + 1] = '\x81';  // a byte Windows-1252 leaves undefined
  writeFile(path, bytes);
  const std::pair<const char*, const char*> pairs[] = {{"NAME", "NAME+''"},
                                                       {"SUBSTR(NAME,2,3)", "SUBSTR(NAME+'',2,3)"},
                                                       {"CTOD(DAT)", "CTOD(DAT+'')"},
                                                       {"BETRAG", "BETRAG+0"}};
  DbServer s(path, {ShareMode::Exclusive});
  s.setDeletedHidden(false);
  for (const auto& [direct, engine] : pairs) {
    SCOPED_TRACE(direct);
    ASSERT_TRUE(s.createOrder(QStringLiteral("A"), QString(), QString::fromLatin1(direct)));
    const QList<quint32> built = walk(s);
    ASSERT_TRUE(s.createOrder(QStringLiteral("B"), QString(), QString::fromLatin1(engine)));
    EXPECT_EQ(built, walk(s));
    // Changes keep the orders in step as well.
    s.goTo(5);
    ASSERT_TRUE(s.fieldPut(1, QStringLiteral("Öl")));
    ASSERT_TRUE(s.fieldPut(2, QStringLiteral("02.02.2002")));
    ASSERT_TRUE(s.fieldPut(3, 7.5));
    s.setOrder(QStringLiteral("A"));
    const QList<quint32> changed = walk(s);
    s.setOrder(QStringLiteral("B"));
    EXPECT_EQ(changed, walk(s));
    EXPECT_TRUE(s.checkOrder(QStringLiteral("A")));
  }
}
