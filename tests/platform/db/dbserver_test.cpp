/*
 * Tests DbServer on small tables made in temporary directories. They cover navigation with
 * deleted-record hiding, filters and installed orders, and appends and record locks with two
 * servers open on the same file. They also cover pack and zap, memo fields, notifications, record
 * hooks, read-only opens, the global error callback, and whole-record appends. Most tests build a
 * table with bookings, open servers on its path and compare the record numbers that visit and
 * visitBackwards collect. The default directory and the error handler are process-wide, and the
 * tests that change them set them back before they end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "dbtestutil.h"
#include "platform/base/date.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;

namespace {

// A bookings table: records 1..n with EMPF "P<n>", BETRAG n; every third record deleted.
QString bookings(const QTemporaryDir& dir, int n, const QString& name = QStringLiteral("Etat2.dbf")) {
  // The table lives inside the temporary directory, so it is deleted with it; the default name
  // "Etat2.dbf" is what the case-insensitive lookup test searches for.
  const QString path = dir.filePath(name);
  // Three fields give a record of 1 + 27 + 16 + 10 = 54 bytes, the record size that the file-size
  // check after pack is built on.
  EXPECT_TRUE(DbServer::create(path, {{QStringLiteral("KONTO"), QLatin1Char('C'), 27},
                                      {QStringLiteral("EMPF"), QLatin1Char('C'), 16},
                                      {QStringLiteral("BETRAG"), QLatin1Char('N'), 10, 2}}));
  // The server is a local, so it is destroyed when the function returns and the caller opens a
  // file no one else holds.
  DbServer s(path, {ShareMode::Exclusive});
  for (int i = 1; i <= n; ++i) {
    EXPECT_TRUE(s.append());
    // Odd records get the 0815 account and even records the 4711 one, so the account filter below
    // selects the even record numbers.
    EXPECT_TRUE(
        s.fieldPut(1, i % 2 ? QStringLiteral("0815           Lehrmittel") : QStringLiteral("4711           Bücher")));
    EXPECT_TRUE(s.fieldPut(2, QStringLiteral("P%1").arg(i)));
    // BETRAG equals the record number, so numeric filters select by number: "betrag < 3" passes
    // records 1 and 2.
    EXPECT_TRUE(s.fieldPut(3, i));
    // For n = 10, records 3, 6 and 9 end up deleted.
    if (i % 3 == 0) {
      EXPECT_TRUE(s.deleteRecord());
    }
  }
  return path;
}

QList<quint32> visit(DbServer& s) {
  QList<quint32> seen;
  // visit stops at eof, so it collects exactly the records the current filter, deleted setting and
  // order let through.
  for (s.goTop(); !s.eof(); s.skip()) seen << s.recNo();
  return seen;
}

QList<quint32> visitBackwards(DbServer& s) {
  QList<quint32> seen;
  // visitBackwards mirrors visit from goBottom until bof, which shows that backward skipping
  // honours the same rules.
  for (s.goBottom(); !s.bof(); s.skip(-1)) seen << s.recNo();
  return seen;
}

TEST(DbServer, NavigationHonoursDeletedSettingAndFilter) {
  QTemporaryDir dir;
  DbServer s(bookings(dir, 10));
  ASSERT_TRUE(s.used());
  // recCount counts deleted records too: 10 here, although only 7 are visible.
  EXPECT_EQ(s.recCount(), 10u);
  EXPECT_EQ(visit(s), (QList<quint32>{1, 2, 4, 5, 7, 8, 10}));
  EXPECT_EQ(visitBackwards(s), (QList<quint32>{10, 8, 7, 5, 4, 2, 1}));

  s.setDeletedHidden(false);
  // With hiding turned off, all 10 records are visited, deleted ones included.
  EXPECT_EQ(visit(s).size(), 10);
  s.setDeletedHidden(true);

  // The value is padded to the full 27 characters of KONTO because == compares the whole stored
  // field; even records minus the deleted 6 leave 2, 4, 8 and 10.
  ASSERT_TRUE(s.setFilter(Predicate::equals(QStringLiteral("Konto"), QStringLiteral("4711           Bücher      "))));
  // The filter text keeps the field name as the caller spelled it and uses == for the exact
  // comparison.
  EXPECT_EQ(s.filterText(), QStringLiteral("Konto=='4711           Bücher      '"));
  EXPECT_EQ(visit(s), (QList<quint32>{2, 4, 8, 10}));
  EXPECT_EQ(visitBackwards(s), (QList<quint32>{10, 8, 4, 2}));

  // Skipping several, past the ends, and back from the end.
  s.goTop();
  // skip(2) moves over visible records only: from 2, through 4, to 8.
  s.skip(2);
  EXPECT_EQ(s.recNo(), 8u);
  s.skip(5);
  EXPECT_TRUE(s.eof());
  // Past the end, recNo is lastRec + 1 (11 for 10 records), and the server sits on a blank record.
  EXPECT_EQ(s.recNo(), 11u);
  // The blank record still returns fields at their full width: 16 spaces for EMPF.
  EXPECT_EQ(s.fieldGet(2), Value(QString(16, QLatin1Char(' '))));  // the blank record at the end
  s.skip(-1);
  EXPECT_EQ(s.recNo(), 10u);
  EXPECT_FALSE(s.eof());
  s.goTop();
  s.skip(-1);
  EXPECT_TRUE(s.bof());
  // Skipping back from the first visible record sets bof but leaves the position on that record.
  EXPECT_EQ(s.recNo(), 2u);  // stays on the first record of the view

  // goTo ignores the filter.
  ASSERT_TRUE(s.goTo(3));
  EXPECT_EQ(s.recNo(), 3u);
  // Record 3 is both deleted and outside the filter, yet goTo reaches it.
  EXPECT_TRUE(s.deleted());
  // A number beyond lastRec leaves the server at eof; the result of goTo is not checked here.
  s.goTo(99);
  EXPECT_TRUE(s.eof());

  // A filter that nothing passes.
  ASSERT_TRUE(s.setFilter(QStringLiteral("betrag > 1000")));
  s.goTop();
  EXPECT_TRUE(s.eof());
  EXPECT_TRUE(s.bof());

  // Fixed program text with the always-true form.
  ASSERT_TRUE(s.setFilter(QStringLiteral("empf=empf")));
  EXPECT_EQ(s.filterText(), QStringLiteral("empf=empf"));
  EXPECT_EQ(visit(s).size(), 7);
  // An empty text removes the filter.
  ASSERT_TRUE(s.setFilter(QString()));
  EXPECT_TRUE(s.filterText().isEmpty());
}

TEST(DbServer, BadFiltersAreRefusedAndTheOldFilterStays) {
  QTemporaryDir dir;
  DbServer s(bookings(dir, 4));
  ASSERT_TRUE(s.setFilter(QStringLiteral("betrag>1")));
  // The four texts are refused for an unknown field, a text compared with a number, an incomplete
  // comparison, and a character field compared with a number; each refusal leaves a status with a
  // description.
  for (const char* bad : {"nofield=1", "betrag='x'", "betrag>", "empf=1"}) {
    EXPECT_FALSE(s.setFilter(QString::fromLatin1(bad))) << bad;
    ASSERT_TRUE(s.status());
    EXPECT_FALSE(s.status()->description.isEmpty());
  }
  EXPECT_EQ(s.filterText(), QStringLiteral("betrag>1"));
  // The earlier filter "betrag>1" still holds: records 2, 3 and 4 pass it, and 3 is deleted.
  EXPECT_EQ(visit(s), (QList<quint32>{2, 4}));
}

TEST(DbServer, AppendGivesALockedCurrentRecordEvenOutsideTheFilter) {
  QTemporaryDir dir;
  const QString path = bookings(dir, 3);
  DbServer s(path);
  DbServer other(path);
  // The filter excludes the new record once BETRAG is set to 500 below.
  ASSERT_TRUE(s.setFilter(QStringLiteral("betrag < 3")));
  // netErr is set beforehand so the next check shows that a successful append clears it.
  setNetErr(true);
  ASSERT_TRUE(s.append());
  EXPECT_FALSE(netErr());
  EXPECT_EQ(s.recNo(), 4u);
  EXPECT_EQ(s.lastRec(), 4u);
  // After the append, the lock list holds only the new record.
  EXPECT_EQ(s.lockList(), (QList<quint32>{4}));
  // A second server on the same file cannot lock the record the first one just appended.
  EXPECT_FALSE(other.rLock(4));
  ASSERT_TRUE(s.fieldPut(QStringLiteral("BETRAG"), 500));
  EXPECT_EQ(s.recNo(), 4u);  // still current although the filter excludes it
  EXPECT_EQ(s.fieldGet(QStringLiteral("betrag")), Value(500.0));
  // The next append releases the lock of the first.
  ASSERT_TRUE(s.append());
  // The second append moves the lock to record 5 and releases 4, which the other server can now
  // lock.
  EXPECT_EQ(s.lockList(), (QList<quint32>{5}));
  EXPECT_TRUE(other.rLock(4));
  // Other servers see the new records.
  EXPECT_EQ(other.recCount(), 5u);
  other.goBottom();
  EXPECT_EQ(other.recNo(), 5u);
}

TEST(DbServer, PackAndZapNeedTheExclusiveOpen) {
  QTemporaryDir dir;
  const QString path = bookings(dir, 10);
  {
    DbServer shared(path);
    // In shared use, pack fails with the kShared code and zap fails as well; the block closes this
    // server before the exclusive open below.
    EXPECT_FALSE(shared.pack());
    EXPECT_EQ(shared.status()->genCode, dbcode::kShared);
    EXPECT_FALSE(shared.zap());
  }
  DbServer s(path, {ShareMode::Exclusive});
  ASSERT_TRUE(s.pack());
  // 10 records minus the deleted 3, 6 and 9 leave 7.
  EXPECT_EQ(s.recCount(), 7u);
  // With hiding off, the walk visits every remaining record, so a deleted record left behind would
  // show up in the names.
  s.setDeletedHidden(false);
  QStringList names;
  for (s.goTop(); !s.eof(); s.skip()) names << s.fieldGet(2).toString().trimmed();
  EXPECT_EQ(names, (QStringList{"P1", "P2", "P4", "P5", "P7", "P8", "P10"}));
  // The packed file stays usable and leaves no temporary file behind.
  ASSERT_TRUE(s.append());
  ASSERT_TRUE(s.fieldPut(2, QStringLiteral("neu")));
  // Only the table file itself remains in the directory: no temporary file from pack and no memo
  // file, because the table has no memo field.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  s.close();
  EXPECT_EQ(dbtest::dumpTable(path).size(), 8);
  // 32 + 96 + 2 = 130 bytes before the records, plus 8 records × 54 bytes = 432, plus 1, gives 563
  // bytes.
  EXPECT_EQ(vz::test::readFile(path).size(), 32 + 3 * 32 + 2 + 8 * (1 + 27 + 16 + 10) + 1);

  DbServer z(path, {ShareMode::Exclusive});
  // Zap empties the table completely, so the next append is record 1 again.
  ASSERT_TRUE(z.zap());
  EXPECT_EQ(z.recCount(), 0u);
  z.goTop();
  EXPECT_TRUE(z.eof());
  ASSERT_TRUE(z.append());
  EXPECT_EQ(z.recNo(), 1u);
}

TEST(DbServer, MemoFieldsSurviveRewritesAndZap) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("memo.dbf"));
  // sampleStructure includes the memo field NOTIZ, so a memo.fpt file is made next to the table.
  ASSERT_TRUE(DbServer::create(path, dbtest::sampleStructure()));
  DbServer s(path, {ShareMode::Exclusive});
  ASSERT_TRUE(s.append());
  ASSERT_TRUE(s.fieldPut(QStringLiteral("NOTIZ"), QStringLiteral("kurz")));
  ASSERT_TRUE(s.append());
  // 1000 characters make a memo larger than the short one of record 1.
  ASSERT_TRUE(s.fieldPut(QStringLiteral("NOTIZ"), QString(1000, QLatin1Char('y'))));
  ASSERT_TRUE(s.goTo(1));
  // Record 1's memo grows beyond its first size while record 2's memo follows it in the file.
  ASSERT_TRUE(s.fieldPut(QStringLiteral("NOTIZ"), QStringLiteral("etwas länger als vorher, über einen Block hinaus") +
                                                      QString(100, QLatin1Char('z'))));
  ASSERT_TRUE(s.goTo(2));
  // Shrinking record 2's memo must leave record 1's longer memo readable, which the next check
  // confirms.
  ASSERT_TRUE(s.fieldPut(QStringLiteral("NOTIZ"), QStringLiteral("wieder kurz")));
  EXPECT_EQ(s.fieldGet(QStringLiteral("NOTIZ")), Value(QStringLiteral("wieder kurz")));
  ASSERT_TRUE(s.goTo(1));
  EXPECT_TRUE(s.fieldGet(QStringLiteral("NOTIZ")).toString().startsWith(QStringLiteral("etwas länger")));
  ASSERT_TRUE(s.zap());
  // After zap, the memo file is back to 512 bytes, whatever the memos had grown it to.
  EXPECT_EQ(QFile(dir.filePath(QStringLiteral("memo.fpt"))).size(), 512);
}

TEST(DbServer, NotificationsAndTheirSuspension) {
  QTemporaryDir dir;
  DbServer s(bookings(dir, 3));
  QList<QPair<DbServer::Notify, quint32>> spy;
  // spy keeps every notification with its record number, in the order sent.
  QObject::connect(&s, &DbServer::notified, [&](DbServer::Notify kind, quint32 recno) { spy.append({kind, recno}); });
  s.goTop();
  s.skip();
  EXPECT_TRUE(s.fieldPut(2, QStringLiteral("x")));
  EXPECT_TRUE(s.append());
  EXPECT_TRUE(s.deleteRecord());
  s.setFilter(QStringLiteral("betrag>0"));
  // There are six notifications, one for each call from goTop to setFilter; the one at index 1
  // comes from skip and its kind is not checked.
  ASSERT_EQ(spy.size(), 6);
  const auto kind = [&](int i) { return spy.at(i).first; };
  EXPECT_EQ(kind(0), DbServer::Notify::RecordChange);
  EXPECT_EQ(kind(2), DbServer::Notify::FieldChange);
  EXPECT_EQ(kind(3), DbServer::Notify::Append);
  // The Append notification carries the new record number: 4 after 3 records.
  EXPECT_EQ(spy.at(3).second, 4u);
  EXPECT_EQ(kind(4), DbServer::Notify::Delete);
  EXPECT_EQ(kind(5), DbServer::Notify::FileChange);
  spy.clear();
  // Suspension is counted: two suspends need two resets before notifications come again.
  s.suspendNotification();
  s.suspendNotification();
  for (s.goTop(); !s.eof(); s.skip()) {
  }
  s.resetNotification();
  s.goTop();
  // After only one reset, notifications are still suppressed.
  EXPECT_TRUE(spy.isEmpty());
  s.resetNotification();
  s.goTop();
  // After the second reset, goTop notifies once.
  EXPECT_EQ(spy.size(), 1);
  s.close();
  // close sends Close as the last notification.
  EXPECT_EQ(spy.last().first, DbServer::Notify::Close);
}

// The two seams the index layer uses: a hook that sees every change with both images, and the
// order that navigation follows.
class RecordingHook : public RecordHook {
 public:
  // One line per hook call, in the form "kind recno before>after", with "*" added when the after
  // image is marked deleted.
  QStringList seen;
  int rebuilt = 0;
  // RecordView field positions count from 0, so position 1 is EMPF here, while fieldPut and
  // fieldGet count from 1.
  bool recordChanged(DbServer& server, const RecordChange& c, ErrorInfo&) override {
    const QString after = RecordView(server, c.after, c.recno).fieldValue(1).toString().trimmed();
    // An append has an empty before image, which shows as "-": "append 3 ->".
    const QString before = c.before.isEmpty()
                               ? QStringLiteral("-")
                               : RecordView(server, c.before, c.recno).fieldValue(1).toString().trimmed();
    // The array is indexed by the numeric value of c.kind.
    const char* kinds[] = {"append", "update", "delete", "recall"};
    seen << QStringLiteral("%1 %2 %3>%4%5")
                .arg(QLatin1String(kinds[int(c.kind)]))
                .arg(c.recno)
                .arg(before, after, c.after[0] == '*' ? QStringLiteral("*") : QString());
    return true;
  }
  // Counts table rebuilds; pack causes one and no per-record calls.
  bool tableRebuilt(DbServer&, ErrorInfo&) override {
    ++rebuilt;
    return true;
  }
};

// Visits records from lastRec down to 1; 0 means there is no further record in that direction.
class ReverseOrder : public NavigationOrder {
 public:
  explicit ReverseOrder(DbServer& s) : m_s(s) {}
  std::uint32_t first() override { return m_s.lastRec(); }
  // An empty table has no last record, so 0 is returned.
  std::uint32_t last() override { return m_s.lastRec() > 0 ? 1 : 0; }
  std::uint32_t next(std::uint32_t r) override { return r > 1 ? r - 1 : 0; }
  // Going back in a reverse order means a higher record number, up to lastRec.
  std::uint32_t previous(std::uint32_t r) override { return r < m_s.lastRec() ? r + 1 : 0; }

 private:
  DbServer& m_s;
};

TEST(DbServer, EveryChangePassesTheRecordHook) {
  QTemporaryDir dir;
  const QString path = bookings(dir, 2);
  DbServer s(path, {ShareMode::Exclusive});
  RecordingHook hook;
  s.addRecordHook(&hook);
  ASSERT_TRUE(s.append());
  ASSERT_TRUE(s.fieldPut(2, QStringLiteral("Neu")));
  ASSERT_TRUE(s.deleteRecord());
  ASSERT_TRUE(s.recall());
  ASSERT_TRUE(s.goTo(1));
  ASSERT_TRUE(s.deleteRecord());
  ASSERT_TRUE(s.pack());
  // goTo and pack add no lines; the five lines come from append, fieldPut, deleteRecord, recall
  // and the second deleteRecord.
  EXPECT_EQ(hook.seen,
            (QStringList{"append 3 ->", "update 3 >Neu", "delete 3 Neu>Neu*", "recall 3 Neu>Neu", "delete 1 P1>P1*"}));
  // pack reports itself once through tableRebuilt.
  EXPECT_EQ(hook.rebuilt, 1);
  s.removeRecordHook(&hook);
  EXPECT_TRUE(s.append());
  // After removal, the hook sees nothing more.
  EXPECT_EQ(hook.seen.size(), 5);
}

// A write in shared use that takes the record lock itself keeps it until the change is done:
// another server (as another workstation) cannot lock the record while it is written, and can
// afterwards.
TEST(DbServer, AWriteHoldsTheRecordLockItTookUntilItIsDone) {
  QTemporaryDir dir;
  const QString path = bookings(dir, 3);
  DbServer writer(path);
  DbServer other(path);
  ASSERT_TRUE(writer.used() && other.used());
  // Probe tries to lock the changed record from the other server while the hook runs, and stores
  // true when that lock is refused.
  struct Probe : RecordHook {
    DbServer* other = nullptr;
    QList<bool> lockedElsewhere;
    bool recordChanged(DbServer&, const RecordChange& c, ErrorInfo&) override {
      const bool got = other->rLock(c.recno);
      // A lock the probe gets is released at once, so the probe itself never blocks the writer.
      if (got) other->unlock(c.recno);
      lockedElsewhere << !got;
      return true;
    }
    bool tableRebuilt(DbServer&, ErrorInfo&) override { return true; }
  } probe;
  probe.other = &other;
  writer.addRecordHook(&probe);
  ASSERT_TRUE(writer.goTo(2));
  ASSERT_TRUE(writer.fieldPut(2, QStringLiteral("Neu")));
  ASSERT_TRUE(writer.deleteRecord());
  // Both the field write and the delete held the record lock while the hook ran.
  EXPECT_EQ(probe.lockedElsewhere, (QList<bool>{true, true}));
  writer.removeRecordHook(&probe);
  // Once the writes are done, the lock the writer took is released.
  EXPECT_TRUE(other.rLock(2));
}

TEST(DbServer, NavigationFollowsAnInstalledOrder) {
  QTemporaryDir dir;
  DbServer s(bookings(dir, 7));
  s.setNavigationOrder(std::make_shared<ReverseOrder>(s));
  // The reverse order still skips the deleted records 3 and 6.
  EXPECT_EQ(visit(s), (QList<quint32>{7, 5, 4, 2, 1}));
  ASSERT_TRUE(s.setFilter(QStringLiteral("betrag >= 4")));
  // The filter and the deleted setting apply on top of the order: 4, 5 and 7 pass, in reverse.
  EXPECT_EQ(visit(s), (QList<quint32>{7, 5, 4}));
  EXPECT_EQ(visitBackwards(s), (QList<quint32>{4, 5, 7}));
  s.setNavigationOrder(nullptr);
  // nullptr restores the natural record order.
  EXPECT_EQ(visit(s), (QList<quint32>{4, 5, 7}));
}

TEST(DbServer, ExpressionsReadRecordsWithoutMovingTheServer) {
  QTemporaryDir dir;
  DbServer s(bookings(dir, 5));
  s.goTo(2);
  // The key joins the first four characters of KONTO with BETRAG formatted to width 5.
  const Expression key = Expression::parse(QStringLiteral("SUBSTR(KONTO,1,4)+STR(BETRAG,5)"));
  // Record 3 is odd, so its account is 0815 and STR(3,5) is "    3".
  EXPECT_EQ(s.evaluateAt(key, 3), Value(QStringLiteral("0815    3")));
  EXPECT_EQ(s.recNo(), 2u);
  ErrorInfo e;
  // A record number out of range gives nil and fills the error record.
  EXPECT_TRUE(s.evaluateAt(key, 99, &e).isNil());
  EXPECT_NE(e.genCode, 0);
  // The server is a record context for its current record.
  EXPECT_EQ(key.evaluate(s), Value(QStringLiteral("4711    2")));
  EXPECT_TRUE(Expression::parse(QStringLiteral("recno()=2 .and. .not. deleted()")).isTrue(s));

  double sum = 0;
  int deletedCount = 0;
  // scan visits every record: the deleted record 3 is counted, and the sum 1 + 2 + 3 + 4 + 5 = 15
  // includes it.
  ASSERT_TRUE(s.scan([&](const RecordView& r) {
    sum += r.fieldValue(2).toNumber();
    deletedCount += r.deleted();
    return true;
  }));
  EXPECT_EQ(sum, 15.0);
  EXPECT_EQ(deletedCount, 1);
  // scan leaves the server on the record it was on.
  EXPECT_EQ(s.recNo(), 2u);
}

TEST(DbServer, NamesResolveInTheDefaultDirectoryWhateverTheirCase) {
  QTemporaryDir dir;
  bookings(dir, 2, QStringLiteral("Etat2.dbf"));
  setDefaultDirectory(dir.path());
  // "ETAT2" is found in the default directory with .dbf added, although the file is named
  // "Etat2.dbf".
  DbServer s(QStringLiteral("ETAT2"));
  EXPECT_TRUE(s.used());
  EXPECT_EQ(QFileInfo(s.fileName()).fileName(), QStringLiteral("Etat2.dbf"));
  EXPECT_EQ(s.fieldPos(QStringLiteral("empf")), 2);
  // Field positions count from 1; an unknown name gives 0.
  EXPECT_EQ(s.fieldPos(QStringLiteral("nix")), 0);
  EXPECT_EQ(s.fieldName(3), QStringLiteral("BETRAG"));
  EXPECT_EQ(s.fCount(), 3);
  // The new name also resolves in the default directory, which is then reset, so the copy below is
  // opened by its full path.
  ASSERT_TRUE(s.copyStructure(QStringLiteral("2014_2")));
  setDefaultDirectory(QString());
  DbServer copy(dir.filePath(QStringLiteral("2014_2.dbf")));
  EXPECT_EQ(copy.dbStruct(), s.dbStruct());
  EXPECT_EQ(copy.recCount(), 0u);
  // Unknown fields are errors.
  EXPECT_TRUE(s.fieldGet(QStringLiteral("nix")).isNil());
  // Reading an unknown field gives nil and a status with the kNoField code.
  EXPECT_EQ(s.status()->genCode, gencode::kNoField);
  EXPECT_FALSE(s.fieldPut(QStringLiteral("nix"), 1));
  // Position 9 is beyond the 3 fields, so the write fails.
  EXPECT_FALSE(s.fieldPut(9, 1));
}

// The log tables are made through a scratch table in the structure form.
TEST(DbServer, CreateFromTheStructureForm) {
  QTemporaryDir dir;
  const QString temp = dir.filePath(QStringLiteral("TEMP.DBF"));
  // The structure-form table has one record per field, with name, type, length and decimals as its
  // four fields, as the loop below fills them.
  ASSERT_TRUE(DbServer::create(temp, DbServer::structureExtended()));
  const DbStructure log = {
      {QStringLiteral("SDATUM"), QLatin1Char('D'), 8},    {QStringLiteral("STZEIT"), QLatin1Char('C'), 5},
      {QStringLiteral("EDATUM"), QLatin1Char('D'), 8},    {QStringLiteral("EZEIT"), QLatin1Char('C'), 5},
      {QStringLiteral("BENUTZER"), QLatin1Char('C'), 15}, {QStringLiteral("TAG"), QLatin1Char('C'), 10}};
  {
    // The block closes t before createFrom reads the scratch table.
    DbServer t(temp);
    for (const FieldDef& f : log) {
      ASSERT_TRUE(t.append());
      EXPECT_TRUE(t.fieldPut(1, f.name));
      EXPECT_TRUE(t.fieldPut(2, QString(f.type)));
      EXPECT_TRUE(t.fieldPut(3, f.length));
      EXPECT_TRUE(t.fieldPut(4, f.decimals));
    }
  }
  ASSERT_TRUE(DbServer::createFrom(dir.filePath(QStringLiteral("QX1LOG.DBF")), temp));
  // The lower-case name without an extension still finds the new table.
  EXPECT_EQ(DbServer(dir.filePath(QStringLiteral("qx1log"))).dbStruct(), log);
  ErrorInfo e;
  EXPECT_FALSE(DbServer::createFrom(dir.filePath(QStringLiteral("x.dbf")), dir.filePath(QStringLiteral("none.dbf")),
                                    CodePage::Ansi, &e));
  // A missing source table puts kFileNotFound into the passed error record.
  EXPECT_EQ(e.osCode, oscode::kFileNotFound);
}

TEST(DbServer, ReadOnlyServersDoNotWrite) {
  QTemporaryDir dir;
  const QString path = bookings(dir, 2);
  // The second option set to true opens the table read-only.
  DbServer s(path, {ShareMode::Shared, true});
  ASSERT_TRUE(s.used());
  EXPECT_FALSE(s.fieldPut(2, QStringLiteral("x")));
  EXPECT_EQ(s.status()->genCode, dbcode::kReadOnly);
  EXPECT_FALSE(s.append());
  EXPECT_FALSE(s.deleteRecord());
  // The field keeps its old value, padded to the 16 characters of EMPF.
  EXPECT_EQ(s.fieldGet(2), Value(QStringLiteral("P1              ")));
}

// The error callback sees the failures it must decide on and can ask for a retry.
TEST(DbServer, ErrorCallbackDecidesAndCanRetry) {
  QTemporaryDir dir;
  const QString path = bookings(dir, 2);
  // holder keeps the table open exclusively, so the shared open below first fails with a sharing
  // violation.
  auto holder = std::make_unique<DbServer>(path, OpenOptions{ShareMode::Exclusive});
  QList<ErrorInfo> seen;
  // The handler records each error; only for the first sharing violation does it close holder and
  // return true to ask for a retry.
  const ErrorHandler previous = setErrorHandler([&](ErrorInfo& e) {
    seen << e;
    if (e.osCode == oscode::kSharingViolation && seen.size() == 1) {
      holder.reset();  // the other user closes the table; try again
      return true;
    }
    return false;
  });
  setNetErr(false);
  DbServer s(path);
  EXPECT_TRUE(s.used());
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0].genCode, gencode::kOpen);
  EXPECT_TRUE(seen[0].canDefault);
  EXPECT_TRUE(seen[0].canRetry);
  EXPECT_FALSE(netErr());  // the successful retry clears it

  // A missing file reaches the callback as the second error.
  DbServer missing(dir.filePath(QStringLiteral("fehlt.dbf")));
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[1].osCode, oscode::kFileNotFound);

  // A refused record lock is no error for the callback: the caller tests the result.
  DbServer other(path);
  ASSERT_TRUE(other.rLock(1));
  // The refused lock shows in the status with kLock, but the callback count stays at 2.
  EXPECT_FALSE(s.rLock(1));
  EXPECT_EQ(s.status()->genCode, gencode::kLock);
  EXPECT_EQ(seen.size(), 2);
  other.unlock();

  // A callback that aborts by throwing leaves no lock behind.
  setErrorHandler([](ErrorInfo& e) -> bool { throw VzError(e); });
  s.goTo(2);
  // 1e12 does not fit BETRAG (N 10,2), so the write fails and the callback throws; the lock s took
  // for the write must not survive the throw.
  EXPECT_THROW(static_cast<void>(s.fieldPut(QStringLiteral("BETRAG"), 1e12)), VzError);
  EXPECT_TRUE(other.rLock(2));
  // Restores the handler in force before the test.
  setErrorHandler(previous);
}

// A whole record in one call: all fields or nothing, whatever refuses it.
TEST(DbServer, AppendRecordWritesAllFieldsOrLeavesNothing) {
  struct Case {
    const char* what;
    double betrag;
    bool refuseWrites;
    bool written;
  };
  // Each case makes a fresh table: one whole record, a number too wide for its field, and writes
  // refused by test::WritesRefused.
  const Case cases[] = {
      {"whole", 12.5, false, true},
      {"number too wide for BETRAG", 1e12, false, false},
      {"writes refused (full disk)", 12.5, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = bookings(dir, 3);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file's bytes before the attempt, so a refused append can be checked byte for byte.
    const QByteArray before = file.readAll();
    file.close();
    {
      DbServer s(path, OpenOptions{ShareMode::Shared});
      ASSERT_TRUE(s.used());
      std::optional<test::WritesRefused> refused;
      // Writes are refused only around appendRecord and allowed again before the file is read
      // back.
      if (c.refuseWrites) refused.emplace();
      const bool ok = s.appendRecord(
          {{1, QStringLiteral("0815           Lehrmittel")}, {2, QStringLiteral("Huber")}, {3, c.betrag}});
      refused.reset();
      EXPECT_EQ(ok, c.written);
      // No lock is left, whether the append succeeded or not.
      EXPECT_TRUE(s.lockList().isEmpty());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    file.close();
    DbServer check(path, OpenOptions{ShareMode::Shared});
    if (!c.written) {
      // A refused append leaves the file exactly as it was, header included.
      EXPECT_EQ(after, before);
      continue;
    }
    // The 3 records from bookings plus the appended one.
    ASSERT_EQ(check.recCount(), 4u);
    check.goTo(4);
    EXPECT_FALSE(check.deleted());
    EXPECT_EQ(check.fieldGet(1).toString().trimmed(), QStringLiteral("0815           Lehrmittel"));
    EXPECT_EQ(check.fieldGet(2).toString().trimmed(), QStringLiteral("Huber"));
    EXPECT_DOUBLE_EQ(check.fieldGet(3).toNumber(), 12.5);
  }
}

// The new record stays locked for the appending server only when it asks for it.
TEST(DbServer, AppendRecordKeepsTheLockOnlyWhenAsked) {
  QTemporaryDir dir;
  const QString path = bookings(dir, 1);
  DbServer s(path, OpenOptions{ShareMode::Shared});
  DbServer other(path, OpenOptions{ShareMode::Shared});
  // With keepLock, the appending server keeps the lock on the new record 2.
  ASSERT_TRUE(s.appendRecord({{2, QStringLiteral("A")}}, {.keepLock = true, .commit = true}));
  EXPECT_EQ(s.lockList(), QList<std::uint32_t>({2}));
  EXPECT_FALSE(other.rLock(2));
  // The default options release the new record's lock, and the lock on record 2 is released as
  // well.
  ASSERT_TRUE(s.appendRecord({{2, QStringLiteral("B")}}));
  EXPECT_TRUE(s.lockList().isEmpty());
  EXPECT_TRUE(other.rLock(2));
  EXPECT_TRUE(other.rLock(3));
}

}  // namespace
