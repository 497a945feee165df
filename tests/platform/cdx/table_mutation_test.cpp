#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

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

// Uses the table as the program would: every order walked both ways and checked, seeks, fields
// read, a record changed and one appended. A walk longer than the table and its entries allow
// is a fault (it would not end).
void exercise(const QString& path, bool exclusive) {
  DbServer s(path, {exclusive ? ShareMode::Exclusive : ShareMode::Shared});
  if (!s.used()) return;
  s.setDeletedHidden(false);
  const std::uint32_t bound = 4 * (s.recCount() + 100);
  for (int order = 0; order <= s.orderCount(); ++order) {
    if (!s.setOrder(Value(order))) continue;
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
    exercise(path, round % 2 == 0);
    exercise(path, round % 2 != 0);
  }
}
