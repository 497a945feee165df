#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <cerrno>

#include "budget/dtajournal.h"
#include "budgettest.h"
#include "platform/base/syserror.h"
#include "platform/desk/registry.h"
#include "platform/desk/shellopen.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/shellwindow.h"
#include "printouts/spreadsheetexport.h"

using namespace vz;

namespace {

using test::pythonWithOpenpyxl;

QJsonObject readBack(const QString& path) { return test::readSpreadsheet(path); }

class JournalExport : public ::testing::Test {
 protected:
  void SetUp() override {
    m_registry.createKey(desk::kHkeyLocalMachine, QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer"));
    m_registry.setValue(desk::kHkeyLocalMachine, QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer"), {},
                        desk::RegValue::sz(QStringLiteral("calc.desktop")));
    m_previousOpener = desk::setDesktopOpener([this](const QUrl& url) {
      m_opened << url.toLocalFile();
      return true;
    });
    DtaJournal::setExporter(exportList);
    m_window = std::make_unique<DtaJournal>(nullptr);
    m_window->show();
  }
  void TearDown() override {
    m_window.reset();
    DtaJournal::setExporter({});
    desk::setDesktopOpener(m_previousOpener);
  }
  QString xlsx() const { return m_school.data() + kExportSpreadsheet; }

  test::SchoolData m_school;
  desk::MemoryRegistry m_registry;
  desk::RegistryBackendGuard m_guard{&m_registry};
  desk::DesktopOpener m_previousOpener;
  QStringList m_opened;
  std::unique_ptr<DtaJournal> m_window;
};

TEST_F(JournalExport, SpreadsheetHoldsTheListedRows) {
  if (pythonWithOpenpyxl().isEmpty()) GTEST_SKIP() << "python3-openpyxl is not installed";
  // As on a German desktop: the C library would write "25,17" and a width "29,7109375".
  const test::GermanCLocale german;
  db::DbServer& s = *m_window->server();
  // A payee that a spreadsheet would take for a formula, with an umlaut and a euro sign.
  s.goTop();
  ASSERT_TRUE(s.rLock());
  EXPECT_TRUE(s.fieldPut(u"EMPF", QStringLiteral("  =SUM(A1:A2)")));
  EXPECT_TRUE(s.fieldPut(u"LEISTUNG", QStringLiteral("Bücher 5 €")));
  s.unlock();
  m_window->pshExcel();
  ASSERT_EQ(m_opened, QStringList{xlsx()}) << m_school.texts().join(u'\n').toStdString();
  EXPECT_FALSE(QFile::exists(xlsx() + ".tmp"));

  // The export table: the eight fields, OEM, the texts trimmed; "€" has no OEM form.
  db::DbServer exp(m_school.data() + kExportTable);
  ASSERT_TRUE(exp.used());
  EXPECT_EQ(exp.codePage(), CodePage::Oem);
  const db::DbStructure expected = {{"KONTO", u'C', 27},     {"EMPF", u'C', 16},    {"LEISTUNG", u'C', 20},
                                    {"BETRAG", u'N', 10, 2}, {"B_DATUM", u'C', 10}, {"R_DATUM", u'C', 10},
                                    {"RECHN_NR", u'C', 15},  {"KAEUFER", u'C', 4}};
  EXPECT_EQ(exp.dbStruct(), expected);
  exp.goTop();
  EXPECT_EQ(exp.fieldGet(u"EMPF").toString().trimmed(), "=SUM(A1:A2)");
  EXPECT_EQ(exp.fieldGet(u"LEISTUNG").toString().trimmed(), "Bücher 5 ?");

  const QJsonObject book = readBack(xlsx());
  EXPECT_EQ(book["sheets"].toArray(), QJsonArray{"QX-Export"});
  EXPECT_EQ(book["freeze"].toString(), "A2");
  for (const QJsonValue b : book["bold"].toArray()) EXPECT_TRUE(b.toBool());
  EXPECT_NEAR(book["widths"].toArray().at(0).toDouble(), 29, 1);  // KONTO: 27 characters and a margin
  const QJsonArray rows = book["rows"].toArray();
  ASSERT_EQ(rows.size(), int(exp.recCount()) + 1);
  const QStringList header = {"KONTO", "EMPF", "LEISTUNG", "BETRAG", "B_DATUM", "R_DATUM", "RECHN_NR", "KAEUFER"};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(rows[0].toArray()[c].toArray()[1].toString(), header[c]);

  // Row by row against the journal's list in its order, through an independent reader.
  int r = 1;
  for (s.goTop(); !s.eof(); s.skip(), ++r) {
    const QJsonArray row = rows[r].toArray();
    for (int c = 0; c < 8; ++c) {
      const QJsonArray cell = row[c].toArray();
      const Value v = s.fieldGet(header[c]);
      if (c == 3) {
        EXPECT_EQ(cell[0].toString(), "n");
        EXPECT_NEAR(cell[1].toDouble(), v.toNumber(), 1e-9);
        EXPECT_EQ(cell[2].toString(), "0.00");
      } else if (v.toString().trimmed().isEmpty()) {
        EXPECT_TRUE(cell[1].isNull()) << r << "/" << c;
      } else {
        EXPECT_EQ(cell[0].toString(), "s") << r << "/" << c;
        EXPECT_EQ(cell[1].toString(), v.toString().trimmed()) << r << "/" << c;
      }
    }
  }
  EXPECT_EQ(rows[1].toArray()[1].toArray()[1].toString(), "=SUM(A1:A2)");
  EXPECT_EQ(rows[1].toArray()[2].toArray()[1].toString(), "Bücher 5 €");
}

TEST_F(JournalExport, FailuresLeaveNoPartialFile) {
  // Nothing passes the filter: the table stays, empty, and no spreadsheet is made.
  m_window->server()->setFilter(db::Predicate::equals(QStringLiteral("empf"), QStringLiteral("niemand")));
  m_window->pshExcel();
  EXPECT_EQ(m_school.texts().last(), "Es sind keine zu exportierenden Daten vorhanden.");
  EXPECT_TRUE(QFile::exists(m_school.data() + kExportTable));
  EXPECT_FALSE(QFile::exists(xlsx()));
  m_window->server()->clearFilter();

  // No spreadsheet program on the desktop, or one that does not start: the list is written all
  // the same and the box says where it and the export table lie.
  for (const bool registered : {false, true}) {
    if (!registered)
      m_registry.deleteKey(desk::kHkeyLocalMachine, QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer"));
    else
      desk::setDesktopOpener([](const QUrl&) { return false; });
    QFile::remove(xlsx());
    m_window->pshExcel();
    EXPECT_TRUE(QFile::exists(xlsx())) << registered;
    EXPECT_EQ(m_school.texts().last(),
              "Auf diesem Rechner ist kein Tabellenkalkulationsprogramm eingerichtet, das die Liste öffnet.\r\n\r\n"
              "Die Liste liegt unter\r\n" +
                  xlsx() + "\r\nund als dBASE-Tabelle unter\r\n" + m_school.data() + kExportTable);
    EXPECT_TRUE(m_opened.isEmpty());
  }
  QFile::remove(xlsx());

  // The spreadsheet cannot take its name (a folder is there): said so, nothing half-written.
  ExportTable table;
  table.fields = {{"A", u'C', 5}};
  table.rows = {{Value("x")}};
  ASSERT_TRUE(QDir().mkdir(xlsx()));
  QString why;
  EXPECT_FALSE(writeSpreadsheet(xlsx(), table, &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(QFile::exists(xlsx() + ".tmp"));
  // A folder that does not exist.
  EXPECT_FALSE(writeSpreadsheet(m_school.data() + "fehlt/x.xlsx", table, &why));
  EXPECT_FALSE(QFile::exists(m_school.data() + "fehlt/x.xlsx.tmp"));

  // The export table cannot be made: a folder holds its name, or the settings folder refuses
  // writing. The box names the file and the system's reason.
  QFile::remove(m_school.data() + kExportTable);
  ASSERT_TRUE(QDir().mkdir(m_school.data() + kExportTable));
  m_window->pshExcel();
  EXPECT_EQ(m_school.texts().last(), "EXPORT-Datei konnte nicht angelegt werden!\r\n" + m_school.data() + kExportTable +
                                         "\r\nDie Tabelle kann nicht angelegt werden: " + systemErrorText(EISDIR));
  EXPECT_TRUE(m_window->isEnabled());
  const test::ReadOnlyFolder settings;
  if (!settings.refuses()) GTEST_SKIP() << "no folder that refuses writing";
  setGlobal(Symbol("CINIPFAD"), settings.path());
  m_window->pshExcel();
  setGlobal(Symbol("CINIPFAD"), m_school.data());
  const QString box = m_school.texts().last();
  EXPECT_TRUE(box.startsWith("EXPORT-Datei konnte nicht angelegt werden!\r\n" + settings.path() + kExportTable))
      << box.toStdString();
  EXPECT_TRUE(box.endsWith(systemErrorText(EROFS)) || box.endsWith(systemErrorText(EACCES))) << box.toStdString();
}

// The journal is the active window of the main window before and after its export, with the
// keyboard focus where it was.
TEST_F(JournalExport, TheJournalStaysInFront) {
  gui::ShellWindow shell;
  shell.resize(900, 700);
  shell.show();
  QApplication::setActiveWindow(&shell);
  auto* other = new DtaJournal(&shell);
  other->showWindow();
  auto* journal = new DtaJournal(&shell);
  journal->showWindow();
  shell.mdiArea()->setActiveSubWindow(journal->frame());
  journal->findChild<grid::DataBrowser*>()->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(shell.mdiArea()->activeSubWindow(), journal->frame());
  ASSERT_TRUE(journal->isAncestorOf(QApplication::focusWidget()));
  journal->pshExcel();
  QApplication::processEvents();
  EXPECT_EQ(m_opened.size(), 1);
  // The keys go to the journal again, and it stays in front when the spreadsheet program gives
  // the desktop back.
  EXPECT_TRUE(journal->isAncestorOf(QApplication::focusWidget())) << QApplication::focusWidget();
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(&shell);
  QApplication::processEvents();
  EXPECT_EQ(shell.mdiArea()->activeSubWindow(), journal->frame());
}

TEST(SpreadsheetExport, ExcelColumn) {
  const std::pair<std::uint32_t, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"}, {52, "AZ"},
                                                         {53, "BA"}, {702, "ZZ"}, {0, ""},    {703, ""}};
  for (const auto& [n, letters] : cases) EXPECT_EQ(excelColumn(n), letters) << n;
}

TEST(SpreadsheetExport, DatesNumbersAndLogicals) {
  if (pythonWithOpenpyxl().isEmpty()) GTEST_SKIP() << "python3-openpyxl is not installed";
  const test::GermanCLocale german;
  QTemporaryDir dir;
  ExportTable table;
  table.fields = {{"WANN", u'D', 8}, {"MENGE", u'N', 3}, {"OK", u'L', 1}, {"NOTIZ", u'M', 10}, {"PREIS", u'N', 9, 2}};
  table.rows = {{Value(Date::fromYmd(2025, 12, 29)), Value(7), Value(true), Value("  Rand  "), Value(-1234.56)}};
  const QString path = dir.path() + "/t.xlsx";
  ASSERT_TRUE(writeSpreadsheet(path, table));
  const QJsonObject book = readBack(path);
  const QJsonArray row = book["rows"].toArray()[1].toArray();
  EXPECT_EQ(row[0].toArray()[1].toString(), "2025-12-29T00:00:00");
  EXPECT_EQ(row[0].toArray()[2].toString(), "dd.mm.yyyy");
  EXPECT_EQ(row[1].toArray()[2].toString(), "0");
  EXPECT_EQ(row[4].toArray()[0].toString(), "n");
  EXPECT_DOUBLE_EQ(row[4].toArray()[1].toDouble(), -1234.56);
  EXPECT_EQ(row[4].toArray()[2].toString(), "0.00");
  const QJsonArray widths = book["widths"].toArray();
  ASSERT_EQ(widths.size(), 5);
  for (const QJsonValue w : widths) EXPECT_GT(w.toDouble(), 3) << w.toVariant().toString().toStdString();
  EXPECT_EQ(row[2].toArray()[0].toString(), "b");
  EXPECT_EQ(row[3].toArray()[1].toString(), "  Rand  ");
}

}  // namespace
