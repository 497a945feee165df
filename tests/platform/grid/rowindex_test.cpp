/*
 * Tests grid::RowIndex, which maps zero-based grid rows to record numbers of a DbServer, against
 * the order the server's own goTop/skip navigation visits. SetUp copies the etat2.dbf fixture into
 * a temporary directory and opens it, so each test starts from the same file. Rows are found
 * lazily through discover, discoverAll or rowOf. reset starts over once the server's filter or
 * deleted setting changes. appendAt adds a freshly appended record as the last row.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/dbserver.h"
#include "platform/grid/rowindex.h"
#include "support/testsupport.h"

namespace vz::test {
namespace {

// etat2.dbf: 2,000 records, every 13th marked deleted.
struct Etat2 : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(server.open(copyFixture("xbase/etat2.dbf", dir, "etat2.dbf")));
  }
  // The rows the server's own navigation visits, for comparison.
  std::vector<std::uint32_t> walk() {
    std::vector<std::uint32_t> out;
    // Moves the server's own record pointer to eof; the tests call it only after the index under
    // test has been filled from the same server.
    for (server.goTop(); !server.eof(); server.skip()) out.push_back(server.recNo());
    return out;
  }
  QTemporaryDir dir;
  db::DbServer server;
};

TEST_F(Etat2, RowsAreTheRecordsTheServerVisitsFoundOnDemand) {
  grid::RowIndex rows(&server);
  EXPECT_EQ(rows.discover(100), 100);
  EXPECT_EQ(rows.knownRows(), 100);
  EXPECT_FALSE(rows.complete());
  // No record before 13 is deleted, so row 11 is record 12. Record 13 is skipped, which makes row
  // 12 record 14.
  EXPECT_EQ(rows.recnoAt(11), 12u);
  EXPECT_EQ(rows.recnoAt(12), 14u);  // 13 is deleted
  rows.discoverAll();
  const std::vector<std::uint32_t> expected = walk();
  ASSERT_EQ(rows.knownRows(), int(expected.size()));
  // 2000 / 13 = 153 deleted records, leaving 1847 rows.
  EXPECT_EQ(rows.knownRows(), 2000 - 2000 / 13);
  for (int r = 0; r < rows.knownRows(); r += 97) EXPECT_EQ(rows.recnoAt(r), expected[size_t(r)]) << r;
  // One past the last row gives record 0.
  EXPECT_EQ(rows.recnoAt(rows.knownRows()), 0u);
  EXPECT_EQ(rows.rowOf(14), 12);
  // A deleted record has no row and gives -1.
  EXPECT_EQ(rows.rowOf(13), -1);
}

TEST_F(Etat2, ARowIsFoundFromItsRecordFarBeyondTheRowsKnown) {
  grid::RowIndex rows(&server);
  // Record 2000 sits after 153 deleted ones, so its zero-based row is 2000 - 1 - 153 = 1846.
  // Finding it discovers every row up to it, 1847 in all.
  EXPECT_EQ(rows.rowOf(2000), 1846);  // found on the way to it
  EXPECT_EQ(rows.knownRows(), 1847);
  grid::RowIndex fresh(&server);
  fresh.discover(10);
  // Records 13 to 1495 are the 115 deleted ones up to 1500, so record 1500 is row 1500 - 1 - 115 =
  // 1384, well beyond the 10 rows discovered.
  EXPECT_EQ(fresh.rowOf(1500), 1500 - 1 - 1500 / 13);
  EXPECT_EQ(fresh.recnoAt(1500 - 1 - 1500 / 13), 1500u);
}

TEST_F(Etat2, RowsFollowFilterAndDeletedSetting) {
  ASSERT_TRUE(server.setFilter(QStringLiteral("BETRAG < 0")));
  grid::RowIndex rows(&server);
  rows.discoverAll();
  const std::vector<std::uint32_t> expected = walk();
  ASSERT_EQ(rows.knownRows(), int(expected.size()));
  EXPECT_GT(rows.knownRows(), 0);
  for (int r = 0; r < rows.knownRows(); ++r) ASSERT_EQ(rows.recnoAt(r), expected[size_t(r)]);
  server.clearFilter();
  // With the filter cleared and deleted records shown, reset drops the rows already found, so the
  // next discoverAll sees all 2000 records.
  server.setDeletedHidden(false);
  rows.reset();
  rows.discoverAll();
  EXPECT_EQ(rows.knownRows(), 2000);
}

TEST_F(Etat2, AnAppendedRecordBecomesTheLastRow) {
  grid::RowIndex rows(&server);
  rows.discoverAll();
  const int before = rows.knownRows();
  ASSERT_TRUE(server.append());
  EXPECT_TRUE(rows.appendAt(server.recNo()));
  EXPECT_EQ(rows.knownRows(), before + 1);
  EXPECT_EQ(rows.recnoAt(before), server.recNo());
  EXPECT_TRUE(rows.inPlace(before));
}

}  // namespace
}  // namespace vz::test
