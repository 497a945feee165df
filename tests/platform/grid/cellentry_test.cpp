/*
 * Drives a grid server model's setData over a six-field table with a memo and checks each entry
 * that is refused or written. Every refusal must come as exactly one signal with a reason and must
 * leave the cell, the table file and the memo file unchanged, with no lock left behind. Every
 * accepted entry is read back by a second server opened on the same file. The fixture writes two
 * equal records and closes its writer before the model's server opens the table. The tests then
 * edit row 0, which is record 1, or row 1.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/db/dbserver.h"
#include "platform/grid/servermodel.h"
#include "support/testsupport.h"

namespace vz::test {
namespace {

// A cell's entry reaches its field only when the field can hold it; an entry the field cannot
// hold is refused with the reason and leaves the cell and the file as they were.
struct CellEntry : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("werte.dbf");
    ASSERT_TRUE(db::DbServer::create(path, {{"NAME", u'C', 8, 0},
                                            {"BETRAG", u'N', 7, 2},
                                            {"ZAHL", u'N', 2, 0},
                                            {"DATUM", u'D', 8, 0},
                                            {"AKTIV", u'L', 1, 0},
                                            {"NOTIZ", u'M', 10, 0}}));
    {
      db::DbServer t(path);
      for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(t.appendRecord({{1, QStringLiteral("Kreide")},
                                    {2, 1234.5},
                                    {3, 7.0},
                                    {4, Date::fromYmd(2025, 3, 14)},
                                    {5, true},
                                    {6, QStringLiteral("Für Raum 12")}}));
    }
    ASSERT_TRUE(server.open(path));
    server.goTop();
    model.setServer(&server);
    // Editing has to be switched on here, because every setData below relies on the cells being
    // writable.
    model.setReadOnly(false);
    // Every refusal is collected as text. A lock refusal carries no text, so it is recorded as the
    // fixed marker "gesperrt" for the tests to compare against.
    QObject::connect(&model, &grid::ServerModel::valueRefused, [this](const QString& t) { refusals << t; });
    QObject::connect(&model, &grid::ServerModel::lockRefused, [this] { refusals << QStringLiteral("gesperrt"); });
  }
  // The table and its memo file.
  QByteArray bytes() const {
    // The table and the memo file are joined into one array, and a missing file adds a marker
    // text. Comparing two of these arrays therefore catches a change or a loss in either file.
    QByteArray all;
    for (const QString& file : {path, dir.filePath("werte.fpt")}) {
      QFile f(file);
      all += f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("fehlt");
    }
    return all;
  }
  QModelIndex cell(int row, const char* field) const {
    // The field name is mapped to the model's column index, so the cases can name fields rather
    // than positions.
    return model.index(row, model.columnIndex(QString::fromLatin1(field)));
  }
  Value readBack(std::uint32_t recno, const char* field) const {
    // A separate server reads what is on disk, not what the model's server has cached.
    db::DbServer other(path);
    other.goTo(recno);
    return other.fieldGet(QString::fromLatin1(field));
  }
  QTemporaryDir dir;
  QString path;
  db::DbServer server;
  grid::ServerModel model;
  QStringList refusals;
};

TEST_F(CellEntry, WhatAFieldCannotHoldIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* field;
    QString entry;
    const char* says;
  };
  // Each case is a field, the text typed and a piece of the expected message. For "10000,00",
  // eight characters do not fit the seven of BETRAG. For "-1000,00", the minus sign takes the
  // eighth place.
  const Case cases[] = {
      {"BETRAG", "abc", "„abc“ ist keine Zahl."},
      {"BETRAG", "12a", "„12a“ ist keine Zahl."},
      {"BETRAG", "1.2.3", "ist keine Zahl"},
      {"BETRAG", "12.5", "ist keine Zahl"},  // an English decimal point is no thousands separator
      {"BETRAG", "", "Im Feld BETRAG muss eine Zahl stehen."},
      {"BETRAG", "10000,00", "passt nicht in das Feld"},  // 8 characters for 7
      {"BETRAG", "-1000,00", "passt nicht in das Feld"},  // the sign needs its place too
      {"BETRAG", "1,234", "höchstens 7 Zeichen auf, davon 2 nach dem Komma"},
      {"ZAHL", "100", "passt nicht in das Feld"},
      {"ZAHL", "1,5", "passt nicht in das Feld"},
      {"ZAHL", "1e3", "ist keine Zahl"},
      {"DATUM", "120", "„120“ ist kein Datum."},
      {"DATUM", "31.02.2025", "ist kein Datum"},
      {"DATUM", "14.13.2025", "ist kein Datum"},
      {"DATUM", "14.03.2025x", "ist kein Datum"},
      {"DATUM", "Montag", "TT.MM.JJJJ"},
      {"DATUM", "12.05.202", "„12.05.202“ ist kein Datum: Das Jahr braucht vier Ziffern."},  // not the year 202
      {"DATUM", "12.05.2", "Das Jahr braucht vier Ziffern"},
      {"DATUM", "1.4.25", "Das Jahr braucht vier Ziffern"},  // no century guessed
      {"DATUM", "12.05.20255", "ist kein Datum"},
      {"AKTIV", "X", "„X“ ist kein logischer Wert."},
      {"AKTIV", "", "nur T, J oder Y (wahr) und F oder N (falsch)"},
      {"AKTIV", "Ja bitte", "kein logischer Wert"},
      {"NAME", "Tafelkreide", "Der Text ist 11 Zeichen lang; das Feld NAME nimmt höchstens 8 Zeichen auf."},
      {"NAME", QStringLiteral("Ω-Kreide"), "Zeichen, die das Feld NAME nicht speichern kann"},
      {"NOTIZ", QStringLiteral("Für Raum Ω"), "Zeichen, die das Feld NOTIZ nicht speichern kann"},  // not "?"
      {"NOTIZ", QStringLiteral("Kreide ✓"), "Zeichen, die das Feld NOTIZ nicht speichern kann"},
  };
  const QByteArray before = bytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.entry.toStdString());
    refusals.clear();
    const QModelIndex index = cell(1, c.field);
    const QVariant shown = model.data(index, Qt::EditRole);
    EXPECT_FALSE(model.setData(index, c.entry));
    // Each refused entry must raise exactly one refusal and must not raise the lock signal as
    // well.
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals[0].contains(QString::fromUtf8(c.says))) << refusals[0].toStdString();
    EXPECT_TRUE(refusals[0].endsWith(QStringLiteral("Der alte Wert bleibt erhalten.")));
    EXPECT_EQ(model.data(index, Qt::EditRole), shown);
    // Checking for the value before any lock means that no lock is left over from a refused write.
    EXPECT_TRUE(server.lockList().isEmpty());
  }
  // This is the file-level check that none of the refused entries wrote anything to the table or
  // the memo.
  EXPECT_EQ(bytes(), before);
}

TEST_F(CellEntry, WhatAFieldHoldsLandsUnderTheLockAndAnUnchangedEntryWritesNothing) {
  struct Case {
    const char* field;
    QString entry;
    Value stored;
  };
  // Text fields are stored padded to their width, so "" becomes eight spaces in NAME. A memo
  // stores its text without padding.
  const Case cases[] = {
      {"BETRAG", "-999,99", -999.99},
      {"BETRAG", "1.234,5", 1234.5},
      {"BETRAG", " 12,50 ", 12.5},
      {"ZAHL", "1,0", 1.0},
      {"ZAHL", "-9", -9.0},
      {"DATUM", "29.02.2024", Date::fromYmd(2024, 2, 29)},
      {"DATUM", "1.4.2025", Date::fromYmd(2025, 4, 1)},
      {"DATUM", "12.05.0202", Date::fromYmd(202, 5, 12)},  // the year as written
      {"DATUM", "", Date()},
      {"AKTIV", "n", false},
      {"AKTIV", ".T.", true},
      {"AKTIV", "F", false},
      {"AKTIV", "J", true},
      {"NAME", "Schwamm ", "Schwamm "},
      {"NAME", "", "        "},
      {"NAME", QStringLiteral("Größe"), QStringLiteral("Größe   ")},
      {"NOTIZ", QStringLiteral("Maße: 2×3 m, 5 €"), QStringLiteral("Maße: 2×3 m, 5 €")},
      {"NOTIZ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.entry.toStdString());
    EXPECT_TRUE(model.setData(cell(0, c.field), c.entry));
    // Row 0 is record 1, because the server stood at the top and neither record is deleted.
    EXPECT_EQ(readBack(1, c.field), c.stored);
    EXPECT_TRUE(server.lockList().isEmpty()) << "the lock of the write is given back";
  }
  EXPECT_TRUE(refusals.isEmpty()) << refusals.join('|').toStdString();

  // Another workstation holds the record: a change is refused and says so, an entry left as
  // the cell showed it is no change and asks for no lock.
  db::DbServer other(path);
  other.goTo(1);
  ASSERT_TRUE(other.rLock());
  const QByteArray before = bytes();
  EXPECT_TRUE(model.setData(cell(0, "NAME"), model.data(cell(0, "NAME"), Qt::EditRole)));
  EXPECT_TRUE(refusals.isEmpty());
  // A real change to a record held by another server is refused through the lock signal alone.
  EXPECT_FALSE(model.setData(cell(0, "NAME"), QStringLiteral("Besen")));
  EXPECT_EQ(refusals, QStringList{"gesperrt"});
  EXPECT_EQ(bytes(), before);
  other.unlock();
  // Once the other server has released the record, the same entry is written and padded to eight
  // characters.
  EXPECT_TRUE(model.setData(cell(0, "NAME"), QStringLiteral("Besen")));
  EXPECT_EQ(readBack(1, "NAME"), Value("Besen   "));
}

TEST_F(CellEntry, ACheckBoxTakesItsStateAndTheLogicalTextRules) {
  const int aktiv = model.columnIndex(u"AKTIV");
  // Only after this flag is set does the column accept CheckStateRole values.
  model.column(aktiv).checkBox = true;
  const QModelIndex index = cell(0, "AKTIV");
  EXPECT_TRUE(model.setData(index, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(readBack(1, "AKTIV"), Value(false));
  // A text for a check box goes by the same rules as typed text: "X" writes no false.
  EXPECT_TRUE(model.setData(index, Qt::Checked, Qt::CheckStateRole));
  EXPECT_FALSE(model.setData(index, QStringLiteral("X")));
  EXPECT_EQ(readBack(1, "AKTIV"), Value(true));
  EXPECT_EQ(refusals.size(), 1);
  // A check state is no entry for a text column.
  EXPECT_FALSE(model.setData(cell(0, "NAME"), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(readBack(1, "NAME"), Value("Kreide  "));
}

}  // namespace
}  // namespace vz::test
