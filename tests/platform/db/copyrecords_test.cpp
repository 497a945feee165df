/*
 * Tests copying records between two tables whose structures differ. The fixture fills a source
 * with three records, Alpha deleted and hidden. It also makes an empty target whose fields only
 * partly match the source's. rows() reads the target back as "name|amount|extra" strings, skipping
 * deleted records. The tests check how fields are paired, which records are chosen, the progress
 * count, and that the first value that cannot be stored ends the copy.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/copyrecords.h"
#include "platform/db/dbserver.h"

namespace vz::db {
namespace {

struct Tables {
  QTemporaryDir dir;
  std::unique_ptr<DbServer> source, target;
  Tables() {
    const QString from = dir.filePath(QStringLiteral("from.dbf")), to = dir.filePath(QStringLiteral("to.dbf"));
    // The target lacks ORT, has an extra field, a shorter amount and NAME in other case.
    EXPECT_TRUE(DbServer::create(from, {{"NAME", u'C', 10, 0}, {"ORT", u'C', 10, 0}, {"BETRAG", u'N', 8, 2}}));
    EXPECT_TRUE(DbServer::create(to, {{"name", u'C', 10, 0}, {"BETRAG", u'N', 5, 2}, {"NEU", u'C', 4, 0}}));
    source = std::make_unique<DbServer>(from);
    const struct {
      const char* name;
      double amount;
      bool deleted;
    } rows[] = {{"Gamma", 3, false}, {"Alpha", 1, true}, {"Beta", 2, false}};
    for (const auto& r : rows) {
      EXPECT_TRUE(source->append());
      EXPECT_TRUE(source->putFields(
          {{1, Value(QString::fromLatin1(r.name))}, {2, Value(QStringLiteral("Kassel"))}, {3, Value(r.amount)}}));
      if (r.deleted) {
        EXPECT_TRUE(source->deleteRecord());
      }
    }
    // Hiding deleted records here means the default copy, which follows the source's view, skips
    // Alpha.
    source->setDeletedHidden(true);
    target = std::make_unique<DbServer>(to);
  }
  QStringList rows() {
    QStringList out;
    target->setDeletedHidden(true);
    for (target->goTop(); !target->eof(); target->skip())
      out << target->fieldGet(1).toString().trimmed() + QLatin1Char('|') +
                 QString::number(target->fieldGet(2).toNumber()) + QLatin1Char('|') +
                 target->fieldGet(3).toString().trimmed();
    return out;
  }
};

TEST(CopyRecords, FieldsByNameInAnyCaseOthersDroppedOrBlank) {
  Tables t;
  // Pairs are (source, target) field numbers: NAME 1 goes to name 1 and BETRAG 3 goes to 2. ORT
  // has no partner, and NEU gets no source, so it stays blank.
  EXPECT_EQ(fieldsByName(t.source->dbStruct(), t.target->dbStruct()), (QList<std::pair<int, int>>{{1, 1}, {3, 2}}));
  CopyOutcome out;
  ASSERT_TRUE(copyRecords(*t.source, *t.target, {}, &out)) << out.why.toStdString();
  EXPECT_EQ(out.copied, 2u);
  EXPECT_EQ(t.rows(), QStringList({"Gamma|3|", "Beta|2|"}));
}

// The view's filter decides in View mode; Undeleted takes the file's records not marked deleted.
TEST(CopyRecords, ViewOrUndeletedRecords) {
  Tables t;
  ASSERT_TRUE(t.source->setFilter(Predicate::matches(QStringLiteral("NAME"), Value(QStringLiteral("Beta")))));
  ASSERT_TRUE(copyRecords(*t.source, *t.target));
  EXPECT_EQ(t.rows(), QStringList({"Beta|2|"}));

  Tables u;
  // With deleted records shown, only the Undeleted setting can keep Alpha out of the copy.
  u.source->setDeletedHidden(false);
  CopySpec spec;
  spec.records = CopySpec::Records::Undeleted;
  std::uint32_t visited = 0;
  spec.progress = [&visited](std::uint32_t n) {
    visited = n;
    return true;
  };
  ASSERT_TRUE(copyRecords(*u.source, *u.target, spec));
  EXPECT_EQ(u.rows(), QStringList({"Gamma|3|", "Beta|2|"}));
  // Progress reports every source record visited, Alpha included, so it ends at 3 although only 2
  // are copied.
  EXPECT_EQ(visited, 3u);
}

// A value the target cannot hold stops the copy; nothing half-written stays.
TEST(CopyRecords, TheFirstFailureStopsAndLeavesNoHalfRecord) {
  {
    Tables t;
    CopySpec spec;
    spec.convert = [](int s, int, const Value& v) -> std::optional<Value> {
      // s is the source field number, so only Beta's NAME value is refused.
      if (s == 1 && v.toString().trimmed() == QStringLiteral("Beta")) return std::nullopt;
      return v;
    };
    CopyOutcome out;
    EXPECT_FALSE(copyRecords(*t.source, *t.target, spec, &out));
    // Beta is record 3 of the source, and the message names that record number.
    EXPECT_EQ(out.why, QStringLiteral("Satz 3: Wert nicht übertragbar"));
    EXPECT_EQ(t.rows(), QStringList({"Gamma|3|"}));
  }
  {
    Tables t;
    // Record 3 is Beta.
    ASSERT_TRUE(t.source->goTo(3));
    // Written as text, 12345 with two decimals needs 8 characters, and the target's field is 5
    // wide.
    ASSERT_TRUE(t.source->fieldPut(3, Value(12345.0)));  // too wide for the target's N 5,2
    CopyOutcome out;
    EXPECT_FALSE(copyRecords(*t.source, *t.target, {}, &out));
    EXPECT_TRUE(out.error.has_value());
    EXPECT_FALSE(out.why.isEmpty());
    // Only Gamma, the first record, went through before Beta failed.
    EXPECT_EQ(out.copied, 1u);
    EXPECT_EQ(t.rows(), QStringList({"Gamma|3|"})) << "the failed record is deleted again";
  }
}

}  // namespace
}  // namespace vz::db
