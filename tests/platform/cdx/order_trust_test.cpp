#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "cdxtestdata.h"
#include "platform/base/error.h"
#include "platform/db/cdxpage.h"
#include "platform/db/dbserver.h"
#include "support/cdxentries.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;
using namespace vz::test;

namespace {

const char* const kBookingOrders[] = {"DATUM", "HHST", "KONTOBEZ", "EMPF", "LEISTUNG", "BETRAG", "RDATUM"};

// The school's bookings in `dir` with the index of another, longer copy of them beside the
// table: the copy lost its deleted bookings in a pack and then got as many again, so its entries
// name records behind the table's last one and their keys do not fit the table's records.
QString bookingsWithALongerCopysIndex(const QTemporaryDir& dir) {
  QTemporaryDir other;
  const QString copy = copyFixture(QStringLiteral("school/ETAT2.DBF"), other);
  copyFixture(QStringLiteral("school/ETAT2.CDX"), other);
  {
    DbServer s(copy, {ShareMode::Exclusive});
    EXPECT_TRUE(s.used());
    EXPECT_TRUE(s.pack());
    const std::uint32_t kept = s.recCount();
    const int fields = s.fCount();
    for (std::uint32_t r = 1; r <= kept; ++r) {
      EXPECT_TRUE(s.goTo(r));
      QList<std::pair<int, Value>> values;
      for (int f = 1; f <= fields; ++f) values.append({f, s.fieldGet(f)});
      EXPECT_TRUE(s.appendRecord(values));
    }
    EXPECT_TRUE(s.close());
  }
  const QString table = copyFixture(QStringLiteral("school/ETAT2.DBF"), dir);
  EXPECT_TRUE(QFile::copy(other.filePath(QStringLiteral("ETAT2.CDX")), dir.filePath(QStringLiteral("ETAT2.CDX"))));
  return table;
}

}  // namespace

// Every walk over a longer copy's index ends within its entries and the table's records, and
// stops with the damage raised (never runs in a circle, never ends quietly as if the table ended
// there), in shared and exclusive use, deleted records shown or hidden; the check finds it in
// every order. Two such pairs: the school's bookings, and a small one where walks went in circles.
TEST(OrderTrust, WalksOverTheIndexOfALongerCopyEndAndRaiseTheDamage) {
  QTemporaryDir dir;
  QTemporaryDir small;
  copyFixture(QStringLiteral("xbase/longercopy/ETAT2.CDX"), small);
  for (const QString& path :
       {bookingsWithALongerCopysIndex(dir), copyFixture(QStringLiteral("xbase/longercopy/ETAT2.DBF"), small)}) {
    SCOPED_TRACE(path.toStdString());
    for (const char* order : kBookingOrders) {
      SCOPED_TRACE(order);
      for (const ShareMode mode : {ShareMode::Shared, ShareMode::Exclusive}) {
        for (const bool backwards : {false, true}) {
          ErrorCounter raised;
          DbServer s(path, {mode});
          ASSERT_TRUE(s.used());
          s.setDeletedHidden(backwards);
          ASSERT_TRUE(s.setOrder(QString::fromLatin1(order)));
          const std::uint32_t entries = s.orderInfo(OrderInfoKind::KeyCount).toNumber();
          const std::uint32_t bound = entries + s.recCount();
          std::uint32_t steps = 0;
          if (backwards) {
            for (s.goBottom(); !s.eof() && !s.bof() && steps <= bound; s.skip(-1)) ++steps;
          } else {
            for (s.goTop(); !s.eof() && steps <= bound; s.skip()) ++steps;
          }
          EXPECT_LE(steps, bound);
          EXPECT_LT(steps, s.recCount()) << "the damage stops the walk";
          EXPECT_EQ(raised.calls, 1);
          ASSERT_TRUE(s.status().has_value());
          EXPECT_EQ(s.status()->genCode, gencode::kCorruption);
          EXPECT_TRUE(s.status()->description.contains(QStringLiteral("beschädigt")));
        }
        DbServer s(path, {mode});
        EXPECT_FALSE(s.checkOrder(QString::fromLatin1(order)));
      }
    }
  }
}

// One changed byte in the first separator of the suppliers' root page hides a supplier from
// seeks while the walk still lists all of them: the check now compares the separators with the
// keys below them and reports the damage.
TEST(OrderTrust, ASeparatorThatHidesAKeyIsDamage) {
  QTemporaryDir dir;
  const QString path = copyFixture(QStringLiteral("school/ETAT3.DBF"), dir);
  const QString cdx = copyFixture(QStringLiteral("school/ETAT3.CDX"), dir);
  CdxLayout layout{readFile(cdx)};
  constexpr int kLength = 20;  // LIEFERER C20
  const std::uint32_t root = layout.root("ETAT3");
  const cdxpage::Node top = layout.node(root, kLength);
  ASSERT_FALSE(top.isLeaf());
  ASSERT_GE(top.count, 2);
  const cdxpage::Node second = layout.node(top.children[1], kLength);
  ASSERT_GE(second.count, 2);
  const QByteArray hidden(second.key(1), kLength);
  // The first separator made larger than the second child's second key.
  const std::uint32_t firstKey = root + 12;
  layout.data[firstKey] = char(static_cast<unsigned char>(hidden[0]) + 1);
  writeFile(cdx, layout.data);

  for (const ShareMode mode : {ShareMode::Shared, ShareMode::Exclusive}) {
    DbServer s(path, {mode});
    ASSERT_TRUE(s.used());
    s.setDeletedHidden(false);
    ASSERT_TRUE(s.setOrder(QStringLiteral("ETAT3")));
    std::uint32_t listed = 0;
    for (s.goTop(); !s.eof(); s.skip()) ++listed;
    EXPECT_EQ(listed, 60u);
    const bool found = s.seek(QString::fromLatin1(hidden.trimmed()));
    const bool sound = s.checkOrder(QStringLiteral("ETAT3"));
    EXPECT_FALSE(sound) << "the check must see what the seek misses";
    EXPECT_TRUE(found || !sound);
    ASSERT_TRUE(s.indexStatus().has_value());
    EXPECT_EQ(s.indexStatus()->genCode, gencode::kCorruption);
  }
}

// Shared use: an order without the entries of its records is damage there too, while the record
// another server has appended and still holds (its entries come when it lets it go) is not.
TEST(OrderTrust, SharedCheckCountsEntriesButWaitsForHeldAppends) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.dbf"));
  ASSERT_TRUE(DbServer::create(path, {{QStringLiteral("NAME"), QLatin1Char('C'), 10}}));
  {
    DbServer s(path, {ShareMode::Exclusive});
    for (int i = 1; i <= 20; ++i) ASSERT_TRUE(s.appendRecord({{1, QStringLiteral("N%1").arg(i)}}));
    ASSERT_TRUE(s.createOrder(QStringLiteral("NAME"), QString(), QStringLiteral("NAME")));
  }
  DbServer shared(path);
  ASSERT_TRUE(shared.used());
  EXPECT_TRUE(shared.checkOrder(QStringLiteral("NAME")));

  // Another server (its own thread) appends a record and holds it; the check waits for it.
  std::mutex m;
  std::condition_variable cv;
  int stage = 0;
  std::thread writer([&] {
    DbServer w(path);
    const bool ok = w.append() && w.fieldPut(1, QStringLiteral("HELD"));
    {
      std::lock_guard<std::mutex> lock(m);
      stage = ok ? 1 : -1;
    }
    cv.notify_all();
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return stage == 2; });
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return stage != 0; });
  }
  ASSERT_EQ(stage, 1);
  EXPECT_EQ(shared.recCount(), 21u);
  EXPECT_TRUE(shared.checkOrder(QStringLiteral("NAME")));
  {
    std::lock_guard<std::mutex> lock(m);
    stage = 2;
  }
  cv.notify_all();
  writer.join();
  EXPECT_TRUE(shared.checkOrder(QStringLiteral("NAME")));
  shared.close();

  changeEntries(dir.filePath(QStringLiteral("t.cdx")), QStringLiteral("NAME"), [](auto& entries) { entries.clear(); });
  DbServer again(path);
  ASSERT_TRUE(again.setOrder(QStringLiteral("NAME")));
  std::uint32_t listed = 0;
  for (again.goTop(); !again.eof(); again.skip()) ++listed;
  EXPECT_EQ(listed, 0u);
  EXPECT_FALSE(again.checkOrder(QStringLiteral("NAME")));
  ASSERT_TRUE(again.indexStatus().has_value());
  EXPECT_TRUE(again.indexStatus()->description.contains(QStringLiteral("fehlt")));
}
