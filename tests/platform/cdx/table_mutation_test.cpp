#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <random>

#include "cdxtestdata.h"
#include "platform/base/error.h"
#include "platform/db/dbserver.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using namespace vz::test;

namespace {

// A small table with orders of every kind: character, numeric, date, descending, unique, with a
// condition.
void makeTable(const QString& path) {
  ASSERT_TRUE(DbServer::create(path, {{QStringLiteral("NAME"), QLatin1Char('C'), 12},
                                      {QStringLiteral("N"), QLatin1Char('N'), 7, 2},
                                      {QStringLiteral("D"), QLatin1Char('D'), 8},
                                      {QStringLiteral("OK"), QLatin1Char('L'), 1}}));
  DbServer s(path, {ShareMode::Exclusive});
  ASSERT_TRUE(s.used());
  for (int i = 1; i <= 60; ++i) {
    ASSERT_TRUE(s.append());
    ASSERT_TRUE(s.fieldPut(1, QStringLiteral("Name %1").arg((i * 37) % 61)));
    ASSERT_TRUE(s.fieldPut(2, (i * 13) % 29 - 7.5));
    ASSERT_TRUE(s.fieldPut(3, Date::fromYmd(2020, 1 + i % 12, 1 + i % 28)));
    ASSERT_TRUE(s.fieldPut(4, i % 3 != 0));
    if (i % 9 == 0) {
      ASSERT_TRUE(s.deleteRecord());
    }
  }
  const struct {
    const char* tag;
    const char* key;
    const char* condition;
    bool descending;
    bool unique;
  } orders[] = {{"NAME", "UPPER(NAME)", "", false, false},
                {"N", "N", "", true, false},
                {"D", "D", "OK", false, false},
                {"U", "SUBSTR(NAME,1,6)", "", false, true}};
  for (const auto& o : orders) {
    OrderCondition c;
    c.forCondition = QString::fromLatin1(o.condition);
    c.descending = o.descending;
    ASSERT_TRUE(s.setOrderCondition(c));
    ASSERT_TRUE(s.createOrder(QString::fromLatin1(o.tag), QString(), QString::fromLatin1(o.key), o.unique));
  }
}

// Whether the checks see damage, as `vuzire-tablebench dump` decides its exit code: the table or
// its index cannot be opened, or an order's check fails.
bool checksFindDamage(const QString& path) {
  ErrorCounter quiet;
  DbServer s(path, {ShareMode::Shared, true});
  if (!s.used() || s.indexStatus()) return true;
  for (int order = 1; order <= s.orderCount(); ++order)
    if (!s.checkOrder(Value(order))) return true;
  return false;
}

// Uses the table as the program would: every order walked both ways and checked, seeks, fields
// read, a record changed and one appended. A walk longer than the order's entries and the
// table's records is a fault (it would not end), and damage a walk or seek raises must be damage
// the checks see too.
void mutate(const QString& path, bool exclusive) {
  DbServer s(path, {exclusive ? ShareMode::Exclusive : ShareMode::Shared});
  if (!s.used()) return;
  s.setDeletedHidden(false);
  // What the walks and seeks raise as damage (a seek's key of another type is no damage).
  int damage = 0;
  const ErrorHandler previous = setErrorHandler([&damage](ErrorInfo& e) {
    if (e.genCode != gencode::kDataType) ++damage;
    return false;
  });
  for (int order = 0; order <= s.orderCount(); ++order) {
    if (!s.setOrder(Value(order))) continue;
    const double keys = order > 0 ? s.orderInfo(OrderInfoKind::KeyCount).toNumber() : 0;
    const std::uint32_t bound = s.recCount() + std::uint32_t(std::max(keys, 0.0)) + 1;
    std::uint32_t steps = 0;
    for (s.goTop(); !s.eof() && steps <= bound; s.skip()) {
      ++steps;
      for (int f = 1; f <= s.fCount(); ++f) s.fieldGet(f);
    }
    EXPECT_LE(steps, bound) << "forward walk in order " << order;
    steps = 0;
    for (s.goBottom(); !s.bof() && !s.eof() && steps <= bound; s.skip(-1)) ++steps;
    EXPECT_LE(steps, bound) << "backward walk in order " << order;
    if (order > 0) {
      s.checkOrder(Value(order));
      s.seek(QStringLiteral("NAME 1"), true);
      s.seek(3.5);
    }
  }
  setErrorHandler(previous);
  if (damage > 0) {
    const bool damageSeen = checksFindDamage(path);
    EXPECT_TRUE(damageSeen) << "a walk or seek raised " << damage << " errors the checks do not see";
  }
  s.setOrder(Value(1));
  // A damaged table may refuse the writes; they must not crash.
  if (s.goTo(7)) (void)s.fieldPut(1, QStringLiteral("Geändert"));
  if (s.append()) (void)s.fieldPut(2, 1.25);
}

}  // namespace

// Hostile tables and indexes: bytes of the table or its index changed at random (a fixed seed),
// then used. Each ends in an error or a sound result: no crash, no endless walk, nothing the
// sanitizer objects to.
TEST(TableMutation, DamagedTablesAndIndexesEndInAnErrorOrASoundResult) {
  QTemporaryDir dir;
  const QString original = dir.filePath(QStringLiteral("orig.dbf"));
  makeTable(original);
  const QByteArray table = readFile(original);
  const QByteArray index = readFile(dir.filePath(QStringLiteral("orig.cdx")));
  ASSERT_GT(index.size(), 1024);
  std::mt19937 rng(20261215);
  const auto below = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(n)); };
  const QString path = dir.filePath(QStringLiteral("t.dbf"));
  const QString cdx = dir.filePath(QStringLiteral("t.cdx"));
  for (int round = 0; round < 300; ++round) {
    QByteArray t = table;
    QByteArray x = index;
    const int kind = int(rng() % 8);
    // Mostly the index's pages (past its header), sometimes the table's header or records.
    QByteArray& target = kind < 5 ? x : t;
    const qsizetype from = &target == &x ? (kind == 0 ? 0 : 1024) : (kind == 5 ? 0 : 32);
    const int flips = 1 + int(rng() % 6);
    for (int i = 0; i < flips; ++i) {
      const qsizetype at = from + below(target.size() - from);
      if (rng() % 2)
        target[at] = char(rng());
      else
        target[at] = char(target[at] ^ char(1 << (rng() % 8)));
    }
    if (kind == 7) target.truncate(from + below(target.size() - from));
    // New files each round (overwriting makes the file system write the old ones out first).
    QFile::remove(path);
    QFile::remove(cdx);
    writeFile(path, t);
    writeFile(cdx, x);
    SCOPED_TRACE("round " + std::to_string(round));
    mutate(path, round % 2 == 0);
    mutate(path, round % 2 != 0);
  }
}

// Tables whose header length says 0x7FFF, 0x8000 or 0xFFFF, and tables cut short with one byte
// changed: every walk ends within the entries and records, and what it raises the checks see.
TEST(TableMutation, BrokenHeaderLengthsAndCutTablesEndEveryWalk) {
  QTemporaryDir dir;
  const QString original = dir.filePath(QStringLiteral("orig.dbf"));
  makeTable(original);
  const QByteArray table = readFile(original);
  const QByteArray index = readFile(dir.filePath(QStringLiteral("orig.cdx")));
  const QString path = dir.filePath(QStringLiteral("t.dbf"));
  const QString cdx = dir.filePath(QStringLiteral("t.cdx"));
  std::vector<QByteArray> tables;
  for (const int length : {0x7FFF, 0x8000, 0xFFFF}) {
    QByteArray t = table;
    t[8] = char(length & 0xFF);
    t[9] = char(length >> 8);
    tables.push_back(t);
  }
  std::mt19937 rng(4604);
  const int headerLength = dbfHeader(table).headerLength;
  for (int round = 0; round < 40; ++round) {
    QByteArray t = table.left(headerLength + qsizetype(rng() % std::uint32_t(table.size() - headerLength)));
    const qsizetype at = qsizetype(rng() % std::uint32_t(t.size()));
    t[at] = char(t[at] ^ char(1 + rng() % 255));
    tables.push_back(t);
  }
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE("table " + std::to_string(i));
    QFile::remove(path);
    QFile::remove(cdx);
    writeFile(path, tables[i]);
    writeFile(cdx, index);
    mutate(path, i % 2 == 0);
    mutate(path, i % 2 != 0);
  }
}

// One random byte of an order's interior page changed: every key is still found by a seek, or the
// check reports the order damaged (a seek never misses a key of an order called sound).
TEST(TableMutation, AChangedInteriorByteNeverHidesAKeyFromASoundOrder) {
  QTemporaryDir dir;
  const QString original = dir.filePath(QStringLiteral("orig.dbf"));
  ASSERT_TRUE(DbServer::create(original, {{QStringLiteral("NAME"), QLatin1Char('C'), 12}}));
  QStringList names;
  {
    DbServer s(original, {ShareMode::Exclusive});
    for (int i = 0; i < 600; ++i) {
      names << QStringLiteral("K%1").arg((i * 7919) % 100003, 6, 10, QLatin1Char('0'));
      ASSERT_TRUE(s.appendRecord({{1, names.back()}}));
    }
    ASSERT_TRUE(s.createOrder(QStringLiteral("NAME"), QString(), QStringLiteral("NAME")));
  }
  const QByteArray table = readFile(original);
  const QByteArray index = readFile(dir.filePath(QStringLiteral("orig.cdx")));
  const std::uint32_t root = CdxLayout{index}.root("NAME");
  ASSERT_FALSE(CdxLayout{index}.node(root, 12).isLeaf());
  const QString path = dir.filePath(QStringLiteral("t.dbf"));
  const QString cdx = dir.filePath(QStringLiteral("t.cdx"));
  std::mt19937 rng(4646);
  int sound = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    QByteArray x = index;
    // Mostly the used part of the page: attributes, count, pointers and the first entries.
    const std::uint32_t at = root + (round % 3 == 0 ? rng() % 512 : rng() % 96);
    x[at] = char(x[at] ^ char(1 + rng() % 255));
    QFile::remove(path);
    QFile::remove(cdx);
    writeFile(path, table);
    writeFile(cdx, x);
    ErrorCounter quiet;
    DbServer s(path, {round % 2 ? ShareMode::Exclusive : ShareMode::Shared});
    ASSERT_TRUE(s.used());
    if (s.indexStatus() || !s.setOrder(QStringLiteral("NAME")) || !s.checkOrder(QStringLiteral("NAME"))) continue;
    ++sound;
    for (const QString& name : names) EXPECT_TRUE(s.seek(name)) << qPrintable(name);
  }
  EXPECT_GT(sound, 0);
}
