/*
 * Tests fileCheck, reorganisation and dbCheckAlt on real tables in a temporary data directory. The
 * scripted UI service records the message boxes, and RecordingUi records the busy, progress and
 * step dialogs. The cases cover structure rebuilds and refusals, missing, damaged and in-use
 * tables, leftovers of interrupted runs, and the list of adjusted tables. Tests that need a table
 * held open elsewhere start DataChild.Helper in a child process and wait for its "ready" line
 * before calling the code under test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QThread>
#include <cstdio>

#include "core/globalstore.h"
#include "data/dbetat1.h"
#include "data/dbetat3.h"
#include "core/startchecks.h"
#include "data/filecheck.h"
#include "data/fixedfiles.h"
#include "data/reorganisation.h"
#include "data/tablerebuild.h"
#include "data/tables.h"
#include "datatestutil.h"
#include "platform/db/dbserver.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::datatest;

namespace {

// Maps every file name, hidden ones included, to its bytes. Equal snapshots therefore prove that
// nothing was written, created or removed.
QMap<QString, QByteArray> snapshot(const QString& dir) {
  QMap<QString, QByteArray> files;
  for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::Hidden))
    files.insert(f, test::readFile(dir + QLatin1Char('/') + f));
  return files;
}

// The suppliers' fields with one field changed, dropped (empty replacement) or added.
db::DbStructure suppliersWith(const QString& field, const std::optional<db::FieldDef>& replacement) {
  // Only the first field with the name is replaced or removed, and the function returns right
  // away. When no field matches, a replacement is appended; with nullopt the structure comes back
  // unchanged.
  db::DbStructure s = fieldDesc2Struct(DbEtat3_vo::fieldDescription());
  for (qsizetype i = 0; i < s.size(); ++i)
    if (s[i].name == field) {
      if (replacement)
        s[i] = *replacement;
      else
        s.removeAt(i);
      return s;
    }
  if (replacement) s.append(*replacement);
  return s;
}

// The suppliers with LIEFERER one character wider than the class has it.
db::DbStructure suppliersWithWiderName() {
  return suppliersWith(QStringLiteral("LIEFERER"), db::FieldDef(QStringLiteral("LIEFERER"), QLatin1Char('C'), 21));
}

// Each message becomes "caption: text", for comparison and for readable failure output.
QStringList messageTexts(DataDir& dir) {
  QStringList texts;
  for (const MessageRequest& m : dir.ui().messages()) texts.append(m.caption + QStringLiteral(": ") + m.text);
  return texts;
}

}  // namespace

TEST(FileCheck, IntactTablesAreLeftUntouched) {
  DataDir dir;
  createAllTables(dir.path());
  fillTable(dir.path(QStringLiteral("Etat2.dbf")), 50, 7);
  fillTable(dir.path(QStringLiteral("Jahr.DBF")), 3);
  const auto before = snapshot(dir.path());
  ASSERT_TRUE(fileCheck());
  EXPECT_EQ(snapshot(dir.path()), before);
  EXPECT_TRUE(dir.ui().messages().empty()) << messageTexts(dir).join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(dir.boxes().listWasShown);
  EXPECT_TRUE(fixedFiles().isEmpty());
  // A clean check shows nothing but its busy box: caption, show, one text, end.
  EXPECT_EQ(dir.boxes().events,
            QStringList({QStringLiteral("busy caption Datenbanken prüfen"), QStringLiteral("busy show"),
                         QStringLiteral("busy Die Datenbanken werden überprüft!"), QStringLiteral("busy end")}));

  // From the menu a clean check says so; the check of the start stays silent.
  ASSERT_TRUE(fileCheck(true));
  // Called with true, the same clean check now reports success and still changes no file.
  EXPECT_EQ(messageTexts(dir), QStringList({QStringLiteral("Datenbanken prüfen: Alle Datenbanken sind in Ordnung.")}));
  EXPECT_EQ(snapshot(dir.path()), before);
}

// Each case writes the supplier table with a differing layout and runs the check. The check then
// either rebuilds the table to the class structure, keeping the records, or refuses, leaving the
// file as it was and asking the user.
TEST(FileCheck, DifferingFieldsAreRebuiltKeepingEveryRecordOrRefused) {
  struct Case {
    const char* what;
    db::DbStructure table;
    const char* longValue;  // written into LIEFERER of record 3 when set
    bool rebuilt;
    const char* blankField = nullptr;  // emptied in every record when set
  };
  // "a value would be cut": 21 characters fit the 21-wide table field but not the narrower class
  // field, so a rebuild would lose text and is refused. "dropped empty field": NOTIZ is blanked in
  // every record first, so dropping it loses nothing and the rebuild goes ahead.
  const Case cases[] = {
      {"wider field, values fit", suppliersWithWiderName(), nullptr, true},
      {"wider field, a value would be cut", suppliersWithWiderName(), "ABCDEFGHIJKLMNOPQRSTU", false},
      {"narrower field",
       suppliersWith(QStringLiteral("LIEFERER"), db::FieldDef(QStringLiteral("LIEFERER"), QLatin1Char('C'), 12)),
       nullptr, true},
      {"added field (the table lacks FAX)", suppliersWith(QStringLiteral("FAX"), std::nullopt), nullptr, true},
      {"dropped field with data",
       suppliersWith(QStringLiteral("NOTIZ"), db::FieldDef(QStringLiteral("NOTIZ"), QLatin1Char('C'), 10)), nullptr,
       false},
      {"number field as text",
       suppliersWith(QStringLiteral("ZEICHEN"), db::FieldDef(QStringLiteral("ZEICHEN"), QLatin1Char('C'), 1)), nullptr,
       false},
      {"wider number field, values too large",
       suppliersWith(QStringLiteral("ZEICHEN"), db::FieldDef(QStringLiteral("ZEICHEN"), QLatin1Char('N'), 3)), nullptr,
       false},
      {"dropped empty field",
       suppliersWith(QStringLiteral("NOTIZ"), db::FieldDef(QStringLiteral("NOTIZ"), QLatin1Char('L'), 1)), nullptr,
       true, "NOTIZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataDir dir;
    createAllTables(dir.path());
    const QString path = dir.path(QStringLiteral("Etat3.dbf"));
    ASSERT_TRUE(db::DbServer::create(path, c.table));
    // 40 records with every 9th deleted gives 4 deleted records.
    fillTable(path, 40, 9);
    {
      db::DbServer s(path, db::OpenOptions(db::ShareMode::Exclusive));
      // Deleted records stay reachable, so goTo(3) and the blanking loop reach every record.
      s.setDeletedHidden(false);
      if (c.longValue) {
        s.goTo(3);
        ASSERT_TRUE(s.fieldPut(QStringLiteral("LIEFERER"), QString::fromLatin1(c.longValue)));
      }
      // The loop condition includes blankField, so without one the loop body never runs.
      for (s.goTop(); c.blankField && !s.eof(); s.skip()) {
        ASSERT_TRUE(s.fieldPut(QString::fromLatin1(c.blankField), false));
      }
    }
    const QStringList fields = classFields(DbEtat3_vo::info());
    // The dump leaves deleted records out. The comparison after the rebuild includes them, so
    // equality also shows they were dropped.
    const QStringList records = dumpRecords(path, fields, false);
    const QByteArray bytes = test::readFile(path);
    ASSERT_TRUE(fileCheck());
    ASSERT_EQ(fixedFiles().size(), 1);
    EXPECT_EQ(fixedFiles()[0].table, QStringLiteral("ETAT3"));
    EXPECT_TRUE(dir.boxes().listWasShown);
    if (c.rebuilt) {
      // The table as it was is kept, byte for byte, in the dated folder the list names.
      const QString reason = fixedFiles()[0].reason;
      const QString prefix = QStringLiteral("Struktur angepasst, Original in Originale/");
      ASSERT_TRUE(reason.startsWith(prefix)) << reason.toStdString();
      // Cuts the reason from "Originale/" onward, which gives the dated folder relative to the
      // data directory. The table file name is appended to it directly.
      const QString kept = dir.path(reason.mid(prefix.size() - QStringLiteral("Originale/").size()));
      EXPECT_EQ(test::readFile(kept + QStringLiteral("Etat3.dbf")), bytes);
      EXPECT_EQ(structureText(path), classStructure(DbEtat3_vo::info()));
      EXPECT_EQ(dumpRecords(path, fields, true), records);  // no record lost, deleted ones gone
      EXPECT_TRUE(dir.ui().messages().empty());
    } else {
      EXPECT_TRUE(fixedFiles()[0].reason.startsWith(QStringLiteral("Struktur weicht ab")))
          << fixedFiles()[0].reason.toStdString();
      EXPECT_EQ(test::readFile(path), bytes);
      ASSERT_EQ(dir.ui().messages().size(), 1u);
      EXPECT_EQ(dir.ui().messages()[0].caption, QStringLiteral("Datenbankstruktur ändern"));
    }
    // Whether rebuilt or refused, no temporary ~ file is left behind.
    EXPECT_FALSE(QFile::exists(dir.path(QStringLiteral("~Etat3.neu.dbf"))));
    EXPECT_FALSE(QFile::exists(dir.path(QStringLiteral("~Etat3.alt.dbf"))));
  }
}

// The fields are created in another order, and L_BUCH is a date field where the class has text.
// Values must be matched by field name, and the date must become text.
TEST(FileCheck, ReorderedAndConvertedFieldsArriveByName) {
  DataDir dir;
  createAllTables(dir.path());
  // Accounts with the fields in another order and the date of the last booking as a date field.
  const QString path = dir.path(QStringLiteral("Etat1.dbf"));
  ASSERT_TRUE(db::DbServer::create(path, {{QStringLiteral("L_BUCH"), QLatin1Char('D'), 8},
                                          {QStringLiteral("R_BETR"), QLatin1Char('N'), 10, 2},
                                          {QStringLiteral("V_BETR"), QLatin1Char('N'), 10, 2},
                                          {QStringLiteral("B_BETR"), QLatin1Char('N'), 10, 2},
                                          {QStringLiteral("KONTO"), QLatin1Char('C'), 27}}));
  fillTable(path, 30);
  // The account totals are made to agree with the bookings first.
  agreeTotals(dir.path());
  {
    db::DbServer s(path, db::OpenOptions(db::ShareMode::Exclusive));
    s.goTo(2);
    EXPECT_TRUE(s.fieldPut(QStringLiteral("L_BUCH"), Date()));  // an empty date becomes a blank text
  }
  const QStringList records = dumpRecords(path, classFields(DbEtat1_vo::info()));
  ASSERT_TRUE(fileCheck());
  EXPECT_EQ(structureText(path), classStructure(DbEtat1_vo::info()));
  QStringList expected = records;
  // The empty date shows as "  .  ." before the check and as an empty text after it.
  expected[1].replace(QStringLiteral("L_BUCH=  .  ."), QStringLiteral("L_BUCH="));
  EXPECT_EQ(dumpRecords(path, classFields(DbEtat1_vo::info())), expected);
  // Record 1 holds 2000-01-02 from the generated values, so a converted date keeps its day.
  EXPECT_TRUE(records[0].contains(QStringLiteral("L_BUCH=02.01.2000"))) << records[0].toStdString();
}

// 100 records are changed without a progress window; 101 records show one, with one percent call
// per record and the last at 100.
TEST(FileCheck, StructureChangeShowsProgressAboveHundredRecords) {
  for (const int records : {100, 101}) {
    SCOPED_TRACE(records);
    DataDir dir;
    createAllTables(dir.path());
    const QString path = dir.path(QStringLiteral("Etat3.dbf"));
    ASSERT_TRUE(db::DbServer::create(path, suppliersWithWiderName()));
    fillTable(path, records);
    ASSERT_TRUE(fileCheck());
    const QStringList& e = dir.boxes().events;
    if (records == 100) {
      EXPECT_FALSE(e.contains(QStringLiteral("progress show")));
      EXPECT_EQ(dir.boxes().percents, 0);
    } else {
      const qsizetype at = e.indexOf(QStringLiteral("progress caption Datenbank überprüfen"));
      ASSERT_GE(at, 0);
      // The four events must follow each other with nothing between them.
      EXPECT_EQ(e.mid(at, 4),
                QStringList({QStringLiteral("progress caption Datenbank überprüfen"), QStringLiteral("progress show"),
                             QStringLiteral("progress message Datenbankstruktur ändern für ETAT3."),
                             QStringLiteral("progress end")}));
      EXPECT_EQ(dir.boxes().percents, 101);
      EXPECT_DOUBLE_EQ(dir.boxes().lastPercent, 100.0);
    }
  }
}

// The missing table is recreated empty with the class structure and listed, and no message box is
// shown.
TEST(FileCheck, MissingTableIsCreatedAndListed) {
  DataDir dir;
  createAllTables(dir.path());
  ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("Jahr.DBF"))));
  ASSERT_TRUE(fileCheck());
  EXPECT_TRUE(dir.ui().messages().empty());
  EXPECT_EQ(structureText(dir.path(QStringLiteral("Jahr.DBF"))), QStringLiteral("JAHR C 4 0,AKTIV L 1 0"));
  EXPECT_EQ(dlgRestore2Lines(), QStringList({QStringLiteral("JAHR: fehlte, leer neu angelegt")}));
  EXPECT_EQ(dir.boxes().listShown, dlgRestore2Lines());
}

// Only the suppliers exist, which could be the wrong directory. The check asks Yes/No with No as
// default, and only Yes creates the other tables.
TEST(FileCheck, AskedBeforeAnEmptyDatabaseIsCreated) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    DataDir dir;
    // A data directory with only the suppliers: the wrong directory, or a new start.
    ASSERT_TRUE(createDb(DbEtat3_vo::info(), dir.path(QStringLiteral("etat3.DBF"))));
    dir.ui().answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
    ASSERT_TRUE(fileCheck());
    ASSERT_EQ(dir.ui().messages().size(), 1u);
    const MessageRequest q = dir.ui().messages()[0];
    EXPECT_EQ(q.caption, QStringLiteral("Abfrage"));
    EXPECT_EQ(q.buttons, MsgButtons::YesNo);
    EXPECT_EQ(q.defaultButton, MsgAnswer::No);
    EXPECT_TRUE(q.text.contains(QStringLiteral("Etat1.dbf, Etat2.dbf und Inventar.dbf")));
    EXPECT_EQ(QFile::exists(dir.path(QStringLiteral("Etat1.dbf"))), yes);
    const QStringList tables = QDir(dir.path()).entryList({"*.dbf", "*.DBF", "*.cdx", "*.CDX"}, QDir::Files);
    // With Yes, 20 table and index files exist; with No, only 2.
    EXPECT_EQ(tables.size(), yes ? 20 : 2);  // tables and index files
    // Each table made is noted with its time, so that a later name clash can tell it apart.
    EXPECT_EQ(createdTableNote(dir.path(QStringLiteral("Etat1.dbf"))).isEmpty(), !yes);
    // The table that was already there carries no creation note.
    EXPECT_TRUE(createdTableNote(dir.path(QStringLiteral("etat3.DBF"))).isEmpty());
    const QStringList lines = dlgRestore2Lines();
    // The list has 9 lines either way; only the wording for ETAT1 differs.
    EXPECT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines.contains(yes ? QStringLiteral("ETAT1: fehlte, leer neu angelegt")
                                   : QStringLiteral("ETAT1: fehlt, nicht angelegt")));
  }
}

// CDATPFAD names a directory that does not exist. Both the check and the reorganisation refuse
// with one message each, and neither creates the directory.
TEST(FileCheck, MissingDataDirectoryCreatesNothing) {
  DataDir dir;
  const QString missing = dir.path(QStringLiteral("nicht-eingehaengt/"));
  setGlobal(Symbol(QStringLiteral("CDATPFAD")), missing);
  EXPECT_FALSE(fileCheck());
  EXPECT_FALSE(reorganisation(1));
  EXPECT_FALSE(QDir(missing).exists());
  ASSERT_EQ(dir.ui().messages().size(), 2u);
  EXPECT_TRUE(dir.ui().messages()[0].text.contains(QStringLiteral("wurde nicht gefunden")));
}

// The missing memo file is reported once as a serious error, and the table's bytes stay unchanged.
// The check still goes on to other tables, so Jahr is recreated, and the list comes out sorted by
// table name.
TEST(FileCheck, MissingMemoFileIsReportedOnceAndTheTableSkipped) {
  DataDir dir;
  createAllTables(dir.path());
  const QString path = dir.path(QStringLiteral("Etat3.dbf"));
  db::DbStructure withMemo = fieldDesc2Struct(DbEtat3_vo::fieldDescription());
  withMemo.append(db::FieldDef(QStringLiteral("NOTIZ"), QLatin1Char('M'), 10));
  ASSERT_TRUE(db::DbServer::create(path, withMemo));
  fillTable(path, 5);
  ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("Etat3.fpt"))));
  ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("Jahr.DBF"))));
  const QByteArray bytes = test::readFile(path);
  ASSERT_TRUE(fileCheck());
  ASSERT_EQ(dir.ui().messages().size(), 1u);
  EXPECT_EQ(dir.ui().messages()[0].caption, QStringLiteral("Ernster Fehler!"));
  EXPECT_TRUE(dir.ui().messages()[0].text.startsWith(QStringLiteral("Eine FPT-Datei fehlt!")));
  EXPECT_EQ(test::readFile(path), bytes);
  EXPECT_EQ(dlgRestore2Lines(), QStringList({QStringLiteral("ETAT3: FPT-Datei fehlt, nicht geprüft"),
                                             QStringLiteral("JAHR: fehlte, leer neu angelegt")}));
}

// Unreadable bytes under a table's name are kept as they are, reported and listed, but never
// overwritten by a new table.
TEST(FileCheck, DamagedTableIsReportedAndNeverReplaced) {
  DataDir dir;
  createAllTables(dir.path());
  const QString path = dir.path(QStringLiteral("Inv_Raum.DBF"));
  test::writeFile(path, "no table at all");
  ASSERT_TRUE(fileCheck());
  EXPECT_EQ(test::readFile(path), QByteArray("no table at all"));
  ASSERT_EQ(dir.ui().messages().size(), 1u);
  EXPECT_TRUE(dir.ui().messages()[0].text.contains(QStringLiteral("kann nicht gelesen werden")));
  EXPECT_EQ(dlgRestore2Lines(), QStringList({QStringLiteral("INV_RAUM: nicht lesbar, nicht geprüft")}));
}

// A child process holds one table open, first a checked table and then Standard.DBF. Both the
// check and the reorganisation stop before doing anything. The wider supplier field is not
// rebuilt, the earlier list of adjusted tables survives, and no dialog is shown.
TEST(FileCheck, TableOpenElsewhereStopsTheWholeCheck) {
  for (const char* name : {"Etat2.dbf", "Standard.DBF"}) {
    SCOPED_TRACE(name);
    DataDir dir;
    createAllTables(dir.path());
    const QString path = dir.path(QStringLiteral("Etat3.dbf"));
    ASSERT_TRUE(db::DbServer::create(path, suppliersWithWiderName()));
    resetFixedFiles();
    appendFixedFile(QStringLiteral("ALT"), QStringLiteral("vom letzten Mal"));
    const auto before = snapshot(dir.path());
    // The child must report "ready" before fileCheck runs, otherwise the table might not be held
    // yet.
    auto child = startChild(QStringLiteral("hold"), dir.path(QString::fromLatin1(name)));
    ASSERT_TRUE(test::waitForOutput(*child, "ready"));
    EXPECT_FALSE(fileCheck());
    EXPECT_FALSE(reorganisation(1));
    child->kill();
    child->waitForFinished();
    ASSERT_EQ(dir.ui().messages().size(), 2u);
    EXPECT_EQ(dir.ui().messages()[0].text, QString::fromUtf8(kCheckInUseText));
    EXPECT_EQ(dir.ui().messages()[0].caption, QStringLiteral("Hinweis"));
    EXPECT_EQ(dir.ui().messages()[1].text, QString::fromUtf8(kReorgInUseText));
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_EQ(fixedFiles(), QList<FixedFile>({{QStringLiteral("ALT"), QStringLiteral("vom letzten Mal")}}));
    EXPECT_TRUE(dir.boxes().events.isEmpty());
  }
}

// A workstation that ends while it holds a new record back from the orders leaves the record
// without keys: the check finds the orders short and builds them anew.
TEST(FileCheck, ARecordAWorkstationLeftOutOfTheOrdersIsIndexed) {
  DataDir dir;
  createAllTables(dir.path());
  const QString path = dir.path(QStringLiteral("Etat2.dbf"));
  fillTable(path, 10);
  // The child appends an 11th record and sets its first field, then is killed while it still holds
  // the record.
  auto child = startChild(QStringLiteral("append-held"), path);
  ASSERT_TRUE(test::waitForOutput(*child, "ready"));
  child->kill();
  child->waitForFinished();
  // The record count, then the key count of every order.
  const auto counts = [&] {
    db::DbServer s(path, db::OpenOptions(db::ShareMode::Shared, true));
    QList<double> n{double(s.recCount())};
    // Orders are addressed by 1-based number.
    for (int o = 1; o <= s.orderCount(); ++o) n.append(s.orderInfo(db::OrderInfoKind::KeyCount, Value(o)).toNumber());
    return n;
  };
  const QList<double> before = counts();
  ASSERT_GT(before.size(), 1);
  // 11 records, while every order still has only the 10 keys from before the append.
  ASSERT_EQ(before.front(), 11.0);
  EXPECT_EQ(before.count(10.0), before.size() - 1);
  ASSERT_TRUE(fileCheck());
  EXPECT_EQ(counts(), QList<double>(before.size(), 11.0));
}

// Settles two leftovers. For Etat1, the moved-aside original is brought back and the half-written
// new file discarded. For Etat2, the swap had finished, so its table stays as it is while the kept
// copy and the pack's temporary file are removed.
TEST(FileCheck, WhatAnInterruptedRunLeftIsSettled) {
  DataDir dir;
  createAllTables(dir.path());
  // The accounts were moved aside and the new table never took their place.
  fillTable(dir.path(QStringLiteral("Etat1.dbf")), 12);
  fillTable(dir.path(QStringLiteral("Etat2.dbf")), 8);
  agreeTotals(dir.path());
  const QStringList accounts = dumpRecords(dir.path(QStringLiteral("Etat1.dbf")));
  ASSERT_TRUE(QFile::rename(dir.path(QStringLiteral("Etat1.dbf")), dir.path(QStringLiteral("~Etat1.alt.dbf"))));
  test::writeFile(dir.path(QStringLiteral("~Etat1.neu.dbf")), "half written");
  // The bookings were swapped, but the kept copy and a pack's temporary file are still there.
  const QByteArray bookings = test::readFile(dir.path(QStringLiteral("Etat2.dbf")));
  ASSERT_TRUE(QFile::copy(dir.path(QStringLiteral("Etat2.dbf")), dir.path(QStringLiteral("~Etat2.alt.dbf"))));
  test::writeFile(dir.path(QStringLiteral(".Etat2.dbf.pack-4711")), "half packed");

  ASSERT_TRUE(fileCheck());
  EXPECT_TRUE(dir.ui().messages().empty());  // Etat1 came back: no question about an empty database
  EXPECT_EQ(dumpRecords(dir.path(QStringLiteral("Etat1.dbf"))), accounts);
  EXPECT_EQ(test::readFile(dir.path(QStringLiteral("Etat2.dbf"))), bookings);
  EXPECT_EQ(dlgRestore2Lines(),
            QStringList({QStringLiteral("ETAT1: nach einem Abbruch aus der Sicherung zurückgeholt")}));
  EXPECT_TRUE(strayFiles(dir.path()).isEmpty()) << strayFiles(dir.path()).join(QLatin1Char(' ')).toStdString();
}

// The list is sorted by table name and keeps duplicates. tableListName drops the directory, the
// extension and trailing spaces, and uppercases the rest.
TEST(FileCheck, ListOfAdjustedTablesIsSortedAndKeepsRepeats) {
  DataDir dir;
  resetFixedFiles();
  appendFixedFile(QStringLiteral("JAHR"), QStringLiteral("fehlte, leer neu angelegt"));
  appendFixedFile(QStringLiteral("ETAT3"), QStringLiteral("Struktur angepasst"));
  appendFixedFile(QStringLiteral("ETAT3"), QStringLiteral("Struktur angepasst"));
  EXPECT_EQ(dlgRestore2Lines(),
            QStringList({QStringLiteral("ETAT3: Struktur angepasst"), QStringLiteral("ETAT3: Struktur angepasst"),
                         QStringLiteral("JAHR: fehlte, leer neu angelegt")}));
  EXPECT_EQ(tableListName(QStringLiteral("/daten/Ausdruck_s.DBF ")), QStringLiteral("AUSDRUCK_S"));
}

// An empty path or an unknown class gives nullptr. A known class gets its table adjusted (FAX
// added) and returned open, with the records kept.
TEST(FileCheck, SingleTableCheckReturnsTheTableOpen) {
  DataDir dir;
  const QString path = dir.path(QStringLiteral("Etat3.dbf"));
  ASSERT_TRUE(db::DbServer::create(path, suppliersWith(QStringLiteral("FAX"), std::nullopt)));
  fillTable(path, 4);
  resetFixedFiles();
  EXPECT_EQ(dbCheckAlt(QString(), Symbol(QStringLiteral("DBETAT3"))), nullptr);
  EXPECT_EQ(dbCheckAlt(path, Symbol(QStringLiteral("NOCLASS"))), nullptr);
  std::unique_ptr<DbTableClass> t = dbCheckAlt(path, Symbol(QStringLiteral("dbEtat3")));
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->used());
  EXPECT_EQ(t->recCount(), 4u);
  EXPECT_EQ(structureText(path), classStructure(DbEtat3_vo::info()));
  ASSERT_EQ(dlgRestore2Lines().size(), 1);
  EXPECT_TRUE(dlgRestore2Lines()[0].startsWith(QStringLiteral("ETAT3: Struktur angepasst, Original in Originale/")));
}

// Called with 2, the reorganisation refuses with a stop icon and changes no file; the other tests
// call it with 1 or 0 and it goes ahead.
TEST(Reorganisation, RefusedWhileOthersAreLoggedOn) {
  DataDir dir;
  createAllTables(dir.path());
  fillTable(dir.path(QStringLiteral("Etat2.dbf")), 10, 2);
  const auto before = snapshot(dir.path());
  EXPECT_FALSE(reorganisation(2));
  ASSERT_EQ(dir.ui().messages().size(), 1u);
  EXPECT_EQ(dir.ui().messages()[0].icon, MsgIcon::Stop);
  EXPECT_EQ(dir.ui().messages()[0].text,
            QStringLiteral("Es sind noch andere Anwender aktiv.\r\nDatenreorganisation im Moment nicht möglich!"));
  EXPECT_EQ(snapshot(dir.path()), before);
}

// The eight main tables lose their deleted records. The other checked tables keep the same
// undeleted records, and Standard.DBF and Ausdruck_s.DBF stay byte for byte. The step dialog
// numbers the main tables 1 to 8 in a fixed order and cannot be cancelled.
TEST(Reorganisation, PacksTheEightMainTablesOnly) {
  DataDir dir;
  createAllTables(dir.path());
  for (const CheckedTable& t : checkedTables()) fillTable(dir.path(t.name), 20, 3);
  agreeTotals(dir.path());
  QMap<QString, QStringList> kept;
  for (const CheckedTable& t : checkedTables()) kept.insert(t.name, dumpRecords(dir.path(t.name), {}, false));
  const QByteArray standard = test::readFile(dir.path(QStringLiteral("Standard.DBF")));
  const QByteArray printouts = test::readFile(dir.path(QStringLiteral("Ausdruck_s.DBF")));
  ASSERT_TRUE(reorganisation(1));
  for (const CheckedTable& t : checkedTables()) {
    SCOPED_TRACE(t.name.toStdString());
    if (t.main)
      EXPECT_EQ(dumpRecords(dir.path(t.name)), kept[t.name]);
    else
      EXPECT_EQ(dumpRecords(dir.path(t.name), {}, false), kept[t.name]);
  }
  EXPECT_EQ(test::readFile(dir.path(QStringLiteral("Standard.DBF"))), standard);
  EXPECT_EQ(test::readFile(dir.path(QStringLiteral("Ausdruck_s.DBF"))), printouts);
  QStringList steps;
  for (const QString& e : dir.boxes().events)
    if (e.startsWith(QStringLiteral("step "))) steps.append(e);
  EXPECT_EQ(steps,
            QStringList({"step 1 Etat1.dbf", "step 2 Etat2.dbf", "step 3 Etat3.dbf", "step 4 Jahr.dbf",
                         "step 5 Inventar.dbf", "step 6 Inv_Fach.dbf", "step 7 Inv_Raum.dbf", "step 8 Inv_Art.dbf"}));
  EXPECT_TRUE(dir.boxes().events.contains(QStringLiteral("dialog caption Datenreorganisation")));
  EXPECT_TRUE(dir.boxes().events.contains(QStringLiteral("dialog cancel 0")));
  // All is well: the user hears so instead of nothing.
  ASSERT_EQ(dir.ui().messages().size(), 1u);
  EXPECT_EQ(dir.ui().messages()[0].text, "Die Daten wurden reorganisiert.\r\nAlle Datenbanken sind in Ordnung.");
}

// The missing table is recreated and listed while the others are still packed: 10 records with
// every 2nd deleted leave 5.
TEST(Reorganisation, MissingTableDoesNotStopIt) {
  DataDir dir;
  createAllTables(dir.path());
  fillTable(dir.path(QStringLiteral("Etat2.dbf")), 10, 2);
  ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("Inv_Art.DBF"))));
  ASSERT_TRUE(reorganisation(0));
  EXPECT_EQ(dumpRecords(dir.path(QStringLiteral("Etat2.dbf"))).size(), 5);
  EXPECT_TRUE(QFile::exists(dir.path(QStringLiteral("Inv_Art.DBF"))));
  EXPECT_EQ(dlgRestore2Lines(), QStringList({QStringLiteral("INV_ART: fehlte, leer neu angelegt")}));
}

// Runs as a child process for the tests above and for the crash tests.
TEST(DataChild, Helper) {
  // Without the variable, this test is skipped in a normal run, so it only acts when started by
  // startChild.
  const QByteArray mode = qgetenv("VZ_DATA_CHILD");
  if (mode.isEmpty()) GTEST_SKIP() << "runs only as a child of the multi-process tests";
  const QString dir = QString::fromLocal8Bit(qgetenv("VZ_DATA_DIR"));
  // Each line is flushed right away, so the parent's waitForOutput sees it while the child keeps
  // running.
  const auto say = [](const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
  };
  if (mode == "hold") {
    // Keeping the table open in shared mode is what makes it count as in use for the parent.
    db::DbServer s(dir, db::OpenOptions(db::ShareMode::Shared));
    ASSERT_TRUE(s.used());
    say("ready\n");
    test::waitForParent();  // until the parent kills us
  } else if (mode == "append-held") {
    db::DbServer s(dir, db::OpenOptions(db::ShareMode::Shared));
    ASSERT_TRUE(s.used());
    // The appended record is never committed or released, so the kill leaves it behind without
    // keys.
    ASSERT_TRUE(s.append());
    ASSERT_TRUE(s.fieldPut(1, QStringLiteral("1059.2")));
    say("ready\n");
    test::waitForParent();  // until the parent kills us
  } else if (mode == "check" || mode == "reorg") {
    setGlobal(Symbol(QStringLiteral("CDATPFAD")), dir + QLatin1Char('/'));
    // "ready" comes before the work, so the parent's timer and a random kill fall within the run
    // itself. "done" is printed only when the run completes, and the parent checks for it when it
    // does not kill the child.
    say("ready\n");
    if (mode == "check")
      fileCheck();
    else
      reorganisation(1);
    say("done\n");
  }
}
