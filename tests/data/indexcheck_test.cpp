/*
 * Tests that the database file check builds, checks and leaves alone the index files of the
 * program's tables, and that the files it builds can be read by Perl's XBase::Index. Each test
 * creates every table in a fresh DataDir and changes some tables or indexes. It then runs
 * fileCheck or reorganisation and compares the results with the table class's declared orders
 * through expectOrders. The class's first bag is the source of truth for tags and keys, and user
 * messages must stay empty.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "data/dbdruck.h"
#include "data/dbetat2.h"
#include "data/dbetat3.h"
#include "data/filecheck.h"
#include "data/fixedfiles.h"
#include "data/reorganisation.h"
#include "data/tablerebuild.h"
#include "data/tables.h"
#include "datatestutil.h"
#include "platform/db/dbserver.h"
#include "support/cdxentries.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::datatest;

namespace {

// The tags of an index file and the number of keys of its first tag, as Perl's XBase::Index
// reads them: "TAG1,TAG2 n"; empty when Perl cannot run.
QString perlIndex(const QString& path, const QString& firstTag) {
  // The script opens the named tag, counts the keys that fetch returns, and prints the tag list
  // joined by commas, a space, and that count. If Perl or its module is missing, perl.ok is false.
  const test::ProgramRun perl = test::runProgram(
      QStringLiteral("perl"),
      {QStringLiteral("-MXBase::Index"), QStringLiteral("-e"),
       QStringLiteral("my $i = XBase::cdx->new($ARGV[0], tag => $ARGV[1]) or die XBase::Index->errstr; "
                      "$i->prepare_select; my $n = 0; $n++ while $i->fetch; "
                      "print join(',', @{$i->{tags}}), ' ', $n;"),
       path, firstTag},
      20000);
  // An empty result is the signal callers use to skip the Perl cross-check.
  return perl.ok ? QString::fromLatin1(perl.output).trimmed() : QString();
}

QStringList tagsOf(const IndexList& list) {
  QStringList tags;
  // Only the first bag of the list is read, so the list must not be empty. Tags are upper-cased so
  // they compare with Perl's output whatever case the class declares.
  for (const OrderDesc& o : list.front().orders) tags.append(o.tag.toUpper());
  return tags;
}

// Every order of the class is there, with one key per record: a walk meets every record once
// and the order agrees with the table entry by entry.
void expectOrders(const QString& path, const TableClassInfo& info) {
  db::DbServer s(path, db::OpenOptions(db::ShareMode::Shared, true));
  ASSERT_TRUE(s.used());
  // Deleted records stay visible, so they too must have keys; the key count is compared with
  // recCount, which includes them.
  s.setDeletedHidden(false);
  const IndexList list = info.indexList();
  for (const OrderDesc& o : list.front().orders) {
    SCOPED_TRACE(o.tag.toStdString());
    EXPECT_TRUE(s.setOrder(Value(o.tag)));
    EXPECT_EQ(s.orderKey(Value(o.tag)), o.key);
    EXPECT_EQ(s.orderInfo(db::OrderInfoKind::KeyCount, Value(o.tag)).toNumber(), double(s.recCount()));
    QList<quint32> walked;
    // The walk, sorted, must equal 1..recCount exactly. For 3 records a missing entry gives {1,3}
    // and a doubled one gives {1,1,3}, and both fail.
    for (s.goTop(); !s.eof(); s.skip()) walked << s.recNo();
    std::sort(walked.begin(), walked.end());
    QList<quint32> all;
    for (quint32 r = 1; r <= s.recCount(); ++r) all << r;
    EXPECT_EQ(walked, all);
    EXPECT_TRUE(s.checkOrder(Value(o.tag)));
  }
}

}  // namespace

TEST(IndexCheck, NewTablesHaveTheirOrdersAndOtherToolsReadThem) {
  DataDir dir;
  createAllTables(dir.path());
  // Etat2 gets 25 records and loses its index, so fileCheck must build that index new from data.
  fillTable(dir.path(QStringLiteral("Etat2.dbf")), 25);
  ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("Etat2.cdx"))));
  ASSERT_TRUE(fileCheck());
  // Perl is probed once on Etat1's index; if it cannot run, the cross-check is skipped for every
  // table.
  const bool perl = !perlIndex(dir.path(QStringLiteral("Etat1.cdx")), QStringLiteral("ETAT1")).isEmpty();
  for (const CheckedTable& t : checkedTables()) {
    SCOPED_TRACE(t.name.toStdString());
    expectOrders(dir.path(t.name), *t.info);
    const QString index = db::DbServer(dir.path(t.name)).orderInfo(db::OrderInfoKind::FullPath, Value(1)).toString();
    // The first order's file must carry the table's own base name, whatever the case.
    EXPECT_EQ(QFileInfo(index).completeBaseName().toUpper(), QFileInfo(t.name).completeBaseName().toUpper());
    if (perl) {
      const QStringList tags = tagsOf(t.info->indexList());
      // Only Etat2 was filled, so Perl must count 25 keys for its first tag and 0 for every other
      // table's first tag.
      const int records = t.name == QStringLiteral("Etat2.dbf") ? 25 : 0;
      EXPECT_EQ(perlIndex(index, tags.front()),
                tags.join(QLatin1Char(',')) + QLatin1Char(' ') + QString::number(records));
    }
  }
  // Rebuilding a missing index does not put the table on the fixed-files list.
  EXPECT_TRUE(fixedFiles().isEmpty());  // an index alone is not listed
  EXPECT_TRUE(dir.ui().messages().empty());
}

TEST(IndexCheck, DifferingIndexIsBuiltAnewAndMatchingOneLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const QString& dir)> spoil;
    bool rebuilt;
  };
  // Each spoil built here replaces Etat3's index with one holding a single order of the given tag,
  // key, uniqueness and direction.
  const auto suppliersOrder = [](const QString& tag, const QString& key, bool unique = false, bool descending = false) {
    return [=](const QString& dir) {
      QFile::remove(dir + QStringLiteral("/Etat3.cdx"));
      db::DbServer s(dir + QStringLiteral("/Etat3.dbf"), db::OpenOptions(db::ShareMode::Exclusive));
      db::OrderCondition c;
      c.descending = descending;
      s.setOrderCondition(c);
      ASSERT_TRUE(s.createOrder(tag, QString(), key, unique));
    };
  };
  const Case cases[] = {
      {"index file missing", [](const QString& dir) { QFile::remove(dir + QStringLiteral("/Etat3.cdx")); }, true},
      {"another key", suppliersOrder(QStringLiteral("ETAT3"), QStringLiteral("ORT")), true},
      {"key differs only in case", suppliersOrder(QStringLiteral("ETAT3"), QStringLiteral("lieferer")), false},
      {"unique order", suppliersOrder(QStringLiteral("ETAT3"), QStringLiteral("LIEFERER"), true), true},
      {"descending order", suppliersOrder(QStringLiteral("ETAT3"), QStringLiteral("LIEFERER"), false, true), true},
      {"another table's index file",
       [](const QString& dir) {
         QFile::remove(dir + QStringLiteral("/Etat3.cdx"));
         // The other table's index is placed under Etat3's name, so tags and keys do not match the
         // class.
         QFile::copy(dir + QStringLiteral("/Inv_Raum.cdx"), dir + QStringLiteral("/Etat3.cdx"));
       },
       true},
      {"index from before records were added",
       [](const QString& dir) {
         // The index of the 12-record table is saved, 3 records are added, then the saved copy is
         // put back, so its key count lags by 3.
         QFile::copy(dir + QStringLiteral("/Etat3.cdx"), dir + QStringLiteral("/old.cdx"));
         fillTable(dir + QStringLiteral("/Etat3.dbf"), 3);
         QFile::remove(dir + QStringLiteral("/Etat3.cdx"));
         QFile::rename(dir + QStringLiteral("/old.cdx"), dir + QStringLiteral("/Etat3.cdx"));
       },
       true},
      {"index naming a record the table lost (a crash)",
       [](const QString& dir) {
         const QString table = dir + QStringLiteral("/Etat3.dbf");
         // 13 records are written, then the file is cut after record 12 and its header count
         // lowered. The index still holds 13 keys.
         fillTable(table, 1);
         QByteArray bytes = test::readFile(table);
         const test::DbfHeader h = test::dbfHeader(bytes);
         bytes.truncate(h.headerLength + qsizetype(h.recordCount - 1) * h.recordLength);
         // The end-of-file byte follows the last remaining record, as the rewritten length leaves
         // no room for it.
         bytes.append('\x1A');
         test::setDbfRecordCount(bytes, h.recordCount - 1);
         test::writeFile(table, bytes);
       },
       true},
      // Damaged record numbers leave the key count right; only the entries tell.
      {"an entry naming record 0",
       [](const QString& dir) {
         // Needs at least four entries, which the 12 filled records provide.
         test::changeEntries(dir + QStringLiteral("/Etat3.cdx"), QStringLiteral("ETAT3"),
                             [](auto& entries) { entries[3].second = 0; });
       },
       true},
      {"two entries' record numbers swapped",
       [](const QString& dir) {
         // Keys and count stay the same, but the first and last keys now point at each other's
         // records.
         test::changeEntries(dir + QStringLiteral("/Etat3.cdx"), QStringLiteral("ETAT3"),
                             [](auto& entries) { std::swap(entries.front().second, entries.back().second); });
       },
       true},
      {"damaged index file",
       [](const QString& dir) { test::writeFile(dir + QStringLiteral("/Etat3.cdx"), QByteArray(1024, 'x')); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataDir dir;
    createAllTables(dir.path());
    // The data are dumped after spoiling, so the later comparison shows the check changed only
    // indexes, never records.
    fillTable(dir.path(QStringLiteral("Etat3.dbf")), 12, 5);
    c.spoil(dir.path());
    const QStringList records = dumpRecords(dir.path(QStringLiteral("Etat3.dbf")));
    const QString indexPath = dir.path(QStringLiteral("Etat3.cdx"));
    // The old index bytes are kept for the case where the check must leave the file untouched.
    const QByteArray index = QFile::exists(indexPath) ? test::readFile(indexPath) : QByteArray();
    ASSERT_TRUE(fileCheck());
    EXPECT_EQ(dumpRecords(dir.path(QStringLiteral("Etat3.dbf"))), records);
    EXPECT_TRUE(fixedFiles().isEmpty());
    EXPECT_TRUE(dir.ui().messages().empty());
    // A key differing only in case counts as the same order, so that index must stay byte for
    // byte.
    if (c.rebuilt)
      expectOrders(dir.path(QStringLiteral("Etat3.dbf")), DbEtat3_vo::info());
    else
      EXPECT_EQ(test::readFile(indexPath), index);
  }
}

TEST(IndexCheck, ExtraOrderGoesUnnoticed) {
  DataDir dir;
  createAllTables(dir.path());
  {
    // The server lives in its own block so the file is closed before its bytes are read.
    db::DbServer s(dir.path(QStringLiteral("Etat3.dbf")), db::OpenOptions(db::ShareMode::Exclusive));
    ASSERT_TRUE(s.createOrder(QStringLiteral("ORT"), QString(), QStringLiteral("ORT")));
  }
  const QByteArray index = test::readFile(dir.path(QStringLiteral("Etat3.cdx")));
  ASSERT_TRUE(fileCheck());
  // An order the class does not declare triggers no rebuild.
  EXPECT_EQ(test::readFile(dir.path(QStringLiteral("Etat3.cdx"))), index);
}

TEST(IndexCheck, IndexBuildShowsProgressAboveThousandRecords) {
  // 1000 records build silently; 1001 is the first count that shows the progress box.
  for (const int records : {1000, 1001}) {
    SCOPED_TRACE(records);
    DataDir dir;
    createAllTables(dir.path());
    fillTableFast(dir.path(QStringLiteral("Etat2.dbf")), records);
    ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("Etat2.cdx"))));
    ASSERT_TRUE(fileCheck());
    const QStringList& e = dir.boxes().events;
    if (records == 1000) {
      EXPECT_FALSE(e.contains(QStringLiteral("progress show")));
    } else {
      const qsizetype at = e.indexOf(QStringLiteral("progress caption Datenbank überprüfen"));
      ASSERT_GE(at, 0);
      // These four progress events must come in this order, starting at the caption.
      EXPECT_EQ(e.mid(at, 4),
                QStringList({QStringLiteral("progress caption Datenbank überprüfen"), QStringLiteral("progress show"),
                             QStringLiteral("progress message Neuer Index anlegen für ") +
                                 dir.path(QStringLiteral("Etat2.dbf")) + QLatin1Char('.'),
                             QStringLiteral("progress end")}));
      EXPECT_GE(dir.boxes().percents, 10 * 7);
      // Percent updates never report more than 100.
      EXPECT_LE(dir.boxes().lastPercent, 100.0);
    }
    expectOrders(dir.path(QStringLiteral("Etat2.dbf")), DbEtat2_vo::info());
  }
}

TEST(IndexCheck, TableClassSelectsItsFirstOrder) {
  DataDir dir;
  createAllTables(dir.path());
  fillTable(dir.path(QStringLiteral("Etat2.dbf")), 3);
  DbEtat2 bookings;
  ASSERT_TRUE(bookings.used());
  // Opening the class selects its first order, DATUM, from the seven orders in the production
  // index.
  EXPECT_EQ(bookings.indexOrd(), 1);
  EXPECT_EQ(bookings.orderCount(), 7);  // the bag is the production index, opened once
  EXPECT_EQ(bookings.orderInfo(db::OrderInfoKind::Name).toString(), QStringLiteral("DATUM"));
  // The printouts' bag "AUSDRUCK" names no file; the table's own index opens all the same.
  DbDruck printouts;
  ASSERT_TRUE(printouts.used());
  // No order is selected, yet the index opened with the table still provides the AUSDRUCK tag.
  EXPECT_EQ(printouts.indexOrd(), 0);
  EXPECT_TRUE(printouts.setOrder(Value(QStringLiteral("AUSDRUCK"))));
}

TEST(IndexCheck, ReorganisationLeavesFreshIndexes) {
  DataDir dir;
  createAllTables(dir.path());
  for (const CheckedTable& t : checkedTables()) fillTable(dir.path(t.name), 15, 4);
  const QByteArray standardIndex = test::readFile(dir.path(QStringLiteral("Standard.CDX")));
  ASSERT_TRUE(reorganisation(1));
  for (const CheckedTable& t : checkedTables()) {
    SCOPED_TRACE(t.name.toStdString());
    // Main tables lose records in the reorganisation, going from 15 to 12; the other tables keep
    // all 15.
    EXPECT_EQ(db::DbServer(dir.path(t.name)).recCount(), t.main ? 12u : 15u);
    expectOrders(dir.path(t.name), *t.info);
  }
  // Standard.CDX belongs to no checked table and must come out byte for byte unchanged.
  EXPECT_EQ(test::readFile(dir.path(QStringLiteral("Standard.CDX"))), standardIndex);
}
