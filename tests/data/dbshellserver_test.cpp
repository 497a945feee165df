/*
 * Tests DbDynamic and DbShellServer on a small table with one field of each type. DbDynamic opens
 * an existing table, builds field specifications with pictures only when setupFs is called, and
 * resolves field names case-insensitively. DbShellServer creates its table from a field array and
 * an index array given before init, and it counts the keys that its missing orders would need.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>

#include "data/dbshellserver.h"
#include "datatestutil.h"
#include "platform/db/dbserver.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::datatest;

namespace {

// One field of each type used here: character, number with and without decimals, date and logical.
// It serves both as the table layout and as the expected structure.
db::DbStructure mixed() {
  return {{QStringLiteral("NAME"), QLatin1Char('C'), 20},
          {QStringLiteral("BETRAG"), QLatin1Char('N'), 10, 2},
          {QStringLiteral("MENGE"), QLatin1Char('N'), 3},
          {QStringLiteral("DATUM"), QLatin1Char('D'), 8},
          {QStringLiteral("AKTIV"), QLatin1Char('L'), 1}};
}

}  // namespace

// Pictures follow the field type: C 20 gives 20 X; N 10,2 gives seven 9s, a point and two 9s (10
// minus point minus decimals); N 3 gives "999"; a date gives "99.99.9999"; a logical field gets
// none.
TEST(DbDynamic, FieldSpecificationsFromTheTableWithPicturesByType) {
  DataDir dir;
  const QString path = dir.path(QStringLiteral("mixed.dbf"));
  ASSERT_TRUE(db::DbServer::create(path, mixed()));
  DbDynamic t(path);
  ASSERT_TRUE(t.used());
  EXPECT_TRUE(t.fieldSpecs().isEmpty());
  EXPECT_TRUE(t.getPicture(QStringLiteral("NAME")).isEmpty());  // nothing until setupFs
  t.setupFs();
  ASSERT_EQ(t.fieldSpecs().size(), 5);
  EXPECT_EQ(t.getPicture(QStringLiteral("name")), QString(20, QLatin1Char('X')));
  EXPECT_EQ(t.getPicture(QStringLiteral("BETRAG")), QStringLiteral("9999999.99"));
  EXPECT_EQ(t.getPicture(QStringLiteral("MENGE")), QStringLiteral("999"));
  EXPECT_EQ(t.getPicture(QStringLiteral("DATUM")), QStringLiteral("99.99.9999"));
  EXPECT_TRUE(t.getPicture(QStringLiteral("AKTIV")).isEmpty());
  EXPECT_TRUE(t.getPicture(QStringLiteral("NOFIELD")).isEmpty());
  EXPECT_EQ(t.getFieldSpec(QStringLiteral("NOFIELD")), nullptr);

  t.setPicture(QStringLiteral("BETRAG"), QStringLiteral("9,999,999.99"));
  // With this picture, 1234.5 is expected as "    1.234,50": a dot groups the thousands, a comma
  // marks the decimals, and the result is padded on the left to 12 characters.
  EXPECT_EQ(t.getFieldSpec(QStringLiteral("BETRAG"))->transform(1234.5), QStringLiteral("    1.234,50"));
  t.setDescription(QStringLiteral("BETRAG"), QStringLiteral("Betrag in Euro"));
  const auto spec = t.getFieldSpec(QStringLiteral("BETRAG"));
  EXPECT_EQ(spec->hyperLabel().description, QStringLiteral("Betrag in Euro"));
  EXPECT_EQ(spec->hyperLabel().caption, QStringLiteral("BETRAG"));
  // The spec seen after setDescription carries an empty picture, so the picture set just before
  // does not show in it.
  EXPECT_TRUE(spec->picture().isEmpty());
  EXPECT_EQ(spec->length(), 10);

  ASSERT_TRUE(t.append());
  EXPECT_TRUE(t.noIvarPut(QStringLiteral("menge"), 7));
  EXPECT_EQ(t.noIvarGet(QStringLiteral("MENGE")), std::optional<Value>(Value(7.0)));
  EXPECT_FALSE(t.noIvarPut(QStringLiteral("NOFIELD"), 1));
  EXPECT_EQ(t.noIvarGet(QStringLiteral("NOFIELD")), std::nullopt);
  // getStruct accepts names or 1-based positions and returns the fields in the order asked.
  EXPECT_EQ(t.getStruct({QStringLiteral("MENGE"), 1}), db::DbStructure({mixed()[2], mixed()[0]}));
}

// Runs once with automatic closing and once without. The flag passed to unregisterClient asks for
// the opposite each time, and the test shows that only the table's own setting decides.
TEST(DbDynamic, ClosesWithItsLastClientOnlyWhenAllowed) {
  DataDir dir;
  const QString path = dir.path(QStringLiteral("mixed.dbf"));
  ASSERT_TRUE(db::DbServer::create(path, mixed()));
  for (const bool autoClose : {true, false}) {
    DbDynamic t(path);
    t.setAutoClose(autoClose);
    QObject a, b;
    t.registerClient(&a);
    t.registerClient(&b);
    EXPECT_EQ(t.clients().size(), 2);
    t.unregisterClient(&a, !autoClose);  // the caller's permission does not count
    EXPECT_TRUE(t.used());
    t.unregisterClient(&b, !autoClose);
    EXPECT_EQ(t.used(), !autoClose);
  }
}

// init is given the name without extension. The table is created as "mixed.DBF", and its index
// file takes the table's name with ".CDX".
TEST(DbShellServer, CreatesItsTableAndCountsWhatMissingIndexesNeed) {
  DataDir dir;
  DbShellServer s;
  s.setFieldArray(mixed());
  s.setIndexArray({{QStringLiteral("Nach Name"),
                    QStringLiteral("mixed"),
                    QStringLiteral("NAME"),
                    QStringLiteral("NAME"),
                    {},
                    false},
                   {QStringLiteral("Nach Datum"),
                    QStringLiteral("mixed"),
                    QStringLiteral("DATUM"),
                    QStringLiteral("DATUM"),
                    {},
                    false}});
  s.init(dir.path(QStringLiteral("mixed")));
  ASSERT_TRUE(s.used());
  EXPECT_TRUE(QFile::exists(dir.path(QStringLiteral("mixed.DBF"))));
  EXPECT_TRUE(s.isCdx());
  EXPECT_TRUE(s.autoClose());
  EXPECT_EQ(s.tableDirectory(), dir.path());
  EXPECT_EQ(s.indexArray()[0].file, QStringLiteral("mixed.CDX"));
  EXPECT_EQ(s.indexArray2Dim(), QList<QStringList>({{QStringLiteral("Nach Name"), QStringLiteral("NAME")},
                                                    {QStringLiteral("Nach Datum"), QStringLiteral("DATUM")}}));
  EXPECT_FALSE(s.indexChecked());
  EXPECT_FALSE(s.indexOpened());
  // indexItems counts the keys that missing orders would need, that is records times orders, so an
  // empty table gives 0.
  EXPECT_EQ(s.indexItems(), 0u);  // an empty table needs no keys
  s.close();
  fillTable(dir.path(QStringLiteral("mixed.DBF")), 5);

  // A second server with the same orders, now on 5 records, needs 5 × 2 keys.
  DbShellServer again;
  again.setIndexArray(s.indexArray());
  again.init(dir.path(QStringLiteral("mixed")));
  EXPECT_EQ(again.indexItems(), 10u);  // 5 records x 2 orders
}

// The dot in the directory name is not taken as an extension, so the table still gets one added.
TEST(DbShellServer, NameWithADotAnywhereIsTakenAsItStands) {
  DataDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.path(QStringLiteral("v1.0"))));
  DbShellServer s;
  s.setFieldArray(mixed());
  s.init(dir.path(QStringLiteral("v1.0/tabelle")));
  // No ".DBF" of its own; the table layer completes the name as for any table.
  EXPECT_TRUE(QFile::exists(dir.path(QStringLiteral("v1.0/tabelle.dbf"))));
  EXPECT_FALSE(QFile::exists(dir.path(QStringLiteral("v1.0/tabelle.DBF"))));
}
