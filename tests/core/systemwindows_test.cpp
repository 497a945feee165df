/*
 * Tests the main shell's system windows: the error dialog and how its buttons map to error
 * actions, ending through runGuarded, the system information and change history dialogs, the about
 * box, and the free data access browser that opens any table and writes edits straight into it.
 * Fixtures install a ScriptedUiService for boxes and file choices, replace the desktop opener with
 * a recorder, and put every replaced handler back in TearDown. Modal dialogs are answered from
 * inside their loop with answerNextModal. Window placement is read back from the ProgramStore's
 * settings file.
 */
#include <gtest/gtest.h>

#include "shelltest.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QLineEdit>
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>

#include "shell/dlgerror.h"
#include "shell/dlgshowpatches.h"
#include "shell/dlgsysinfo.h"
#include "shell/dtwfreebrowser.h"
#include "core/inifile.h"
#include "shell/programapplication.h"
#include "shell/winshell.h"
#include "platform/base/date.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "platform/desk/shellopen.h"
#include "platform/gui/controls.h"
#include "platform/grid/databrowser.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::test;

namespace {

// Fails the current test when the dialog is no program window or has no button of that name; the
// function returns void because gtest's ASSERT macros return from it.
void clickButton(QWidget* dialog, QStringView name) {
  auto* window = dynamic_cast<gui::Window*>(dialog);
  ASSERT_TRUE(window);
  auto* button = window->control<gui::PushButton>(name);
  ASSERT_TRUE(button);
  button->click();
}

// Reads the Position entry that a window wrote under its section of the program's settings file;
// it is empty when none was written.
QString placementValue(const ProgramStore& store, const QString& section) {
  return IniFile(store.iniFile()).getString(section, QStringLiteral("Position"));
}

// The program's error handling with the real error dialog, answered from inside its loop.
class ErrorDialogTest : public ::testing::Test {
 protected:
  // Keeps the database error handler and the error callback that installProgramErrorHandler
  // replaces, so TearDown can put both back; beeps and the error log are off during the tests.
  void SetUp() override {
    m_db = db::errorHandler();
    m_callback = installProgramErrorHandler();
    setBeepFunction({});
    setErrorLog(false);
  }
  // Puts back what SetUp replaced, and also clears any error dialog or printer source a test set.
  void TearDown() override {
    setErrorCallback(m_callback);
    db::setErrorHandler(m_db);
    setErrorDialog({});
    setErrorLog(true);
    DlgError::setPrinterSource({});
  }
  // Declaration order matters: the guard is built from &ui, so ui must come before it.
  ProgramStore store;
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};

 private:
  db::ErrorHandler m_db;
  ErrorCallback m_callback;
};

TEST_F(ErrorDialogTest, TheChoicesMapToDefaultRetrySubstituteAndAbort) {
  struct Row {
    const char* button;  // empty: the close box
    bool substitute;
    ErrorAction action;
    bool aborts;
  };
  const Row rows[] = {
      {"PSHIGNORE", false, ErrorAction::Default, false}, {"PSHIGNORE", true, ErrorAction::Substitute, false},
      {"PSHRETRY", false, ErrorAction::Retry, false},    {"PSHCANCEL", false, ErrorAction::Default, true},
      {"", false, ErrorAction::Default, true},
  };
  // Each row raises the same error and answers the dialog with one button or with its close box.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.button);
    ErrorInfo e;
    e.genCode = 21;
    e.osCode = 33;
    e.canDefault = true;
    e.canRetry = true;
    e.canSubstitute = r.substitute;
    // The substitute type is set only when substitution is offered.
    e.substituteType = r.substitute ? 1 : 0;
    QString caption;
    // The answer is queued before raiseError, since raiseError blocks in the dialog's loop.
    answerNextModal([&](QWidget* d) {
      ASSERT_TRUE(d);
      caption = d->windowTitle();
      if (*r.button)
        clickButton(d, QString::fromLatin1(r.button));
      else
        d->close();
    });
    // Cancel and the close box both end in ErrorAbort rather than a returned outcome.
    if (r.aborts) {
      EXPECT_THROW(raiseError(e), ErrorAbort);
    } else {
      const ErrorOutcome out = raiseError(e);
      EXPECT_EQ(out.action, r.action);
      if (r.substitute) {
        // A substitution returns an empty value.
        EXPECT_EQ(out.substitute.toString(), QString());
      }
    }
    EXPECT_EQ(caption, QStringLiteral("Fehler"));
  }
}

TEST_F(ErrorDialogTest, OnlyTheOfferedChoicesShow) {
  ErrorInfo e;
  e.genCode = 14;
  e.severity = 1;
  e.canRetry = true;  // general code 14 never retries
  // The start values are the opposite of those expected, so a callback that never ran fails every
  // check.
  bool ignoreShown = true, retryShown = true, printShown = false, abortShown = false;
  QString caption;
  answerNextModal([&](QWidget* d) {
    ASSERT_TRUE(d);
    auto* w = dynamic_cast<gui::Window*>(d);
    caption = d->windowTitle();
    ignoreShown = w->control(u"PSHIGNORE")->asWidget()->isVisible();
    retryShown = w->control(u"PSHRETRY")->asWidget()->isVisible();
    printShown = w->control(u"PSHPRINT")->asWidget()->isVisible();
    abortShown = w->control(u"PSHCANCEL")->asWidget()->isVisible();
    clickButton(d, u"PSHCANCEL");
  });
  EXPECT_THROW(raiseError(e), ErrorAbort);
  // Severity 1 gives the caption "Warnung" instead of "Fehler"; canDefault is not set, so Ignore
  // is hidden.
  EXPECT_EQ(caption, QStringLiteral("Warnung"));
  EXPECT_FALSE(ignoreShown);
  EXPECT_FALSE(retryShown);
  EXPECT_TRUE(printShown);
  EXPECT_TRUE(abortShown);
}

TEST_F(ErrorDialogTest, PrintingWithoutAValidPrinterSaysSoAndKeepsTheDialog) {
  // Built directly rather than through raiseError, so pshPrint can be called without a modal loop.
  DlgError dialog(nullptr, QStringLiteral("Fehlermeldung: TEST\r\n"), {QStringLiteral("A (Zeile: 1)")},
                  QStringLiteral("Fehler"), 1, 1, 1);
  ui.answerPrinter(true);
  dialog.pshPrint();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, QStringLiteral("Druckerfehler"));
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Das gewählte Ausgabegerät ist ungültig!"));
  // The failed print leaves the dialog without a choice, so it stays open.
  EXPECT_EQ(dialog.choice(), 0u);

  // A printer that writes a file: the sheet is printed, twice if asked, without a box.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(store.dir() + QStringLiteral("sheet.pdf"));
  // The printer source now returns a PDF printer that writes into the store's folder.
  DlgError::setPrinterSource([&printer] { return &printer; });
  ui.clear();
  ui.answerPrinter(true);
  dialog.pshPrint();
  EXPECT_TRUE(ui.messages().empty());
  // More than 1000 bytes shows that a real sheet was written.
  EXPECT_GT(QFile(store.dir() + QStringLiteral("sheet.pdf")).size(), 1000);
  ui.answerPrinter(false);
  dialog.pshPrint();  // the print dialog cancelled: nothing happens
  EXPECT_TRUE(ui.messages().empty());
}

// The sheet asks to fax it to the support's number of the settings ([Hotline] Fax), "—" without.
TEST_F(ErrorDialogTest, TheSheetPrintsTheSupportFaxOfTheSettings) {
  // Lays out the error sheet and keeps only the lines in the big font, which hold the fax line.
  const auto bigLine = [] {
    std::vector<SheetLine> lines;
    SheetPosition position{3000, 0, 40, 2400};
    druckErrorPage(lines, {}, position, QStringLiteral("Fehlermeldung: TEST"));
    QStringList big;
    for (const SheetLine& l : lines)
      if (l.font == SheetFont::Big) big << l.text;
    return big;
  };
  // Without a setting, the line is 24 spaces and then a dash.
  EXPECT_EQ(bigLine(), QStringList{QString(24, ' ') + "—"});
  IniFile(store.iniFile()).writeString("Hotline", "Fax", " 07121 000000 ");
  // The spaces around the setting's value are trimmed.
  EXPECT_EQ(bigLine(), QStringList{QString(24, ' ') + "07121 000000"});
}

TEST(TopLevel, AnAbortEndsTheProgramWithTheGeneralCode) {
  QList<int> ends;
  // setProgramEnd returns the previous handler, which is put back at the end, so the process does
  // not end during the test.
  const ProgramEnd previous = setProgramEnd([&ends](int code) { ends << code; });
  ErrorInfo e;
  e.genCode = 21;
  EXPECT_FALSE(runGuarded([&] { throw ErrorAbort(e); }));
  e.genCode = 0;
  // A general code of 0 still ends the program, with 1.
  EXPECT_FALSE(runGuarded([&] { throw ErrorAbort(e); }));
  // Without an abort, runGuarded gives true and does not end the program, so ends holds only 21
  // and 1.
  EXPECT_TRUE(runGuarded([] {}));
  EXPECT_EQ(ends, QList<int>({21, 1}));
  setProgramEnd(previous);
}

class SystemWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records each folder the program asks the desktop to open, and reports success as
    // desktopHasProgram says.
    m_opener = desk::setDesktopOpener([this](const QUrl& url) {
      opened << url.toLocalFile();
      return desktopHasProgram;
    });
  }
  void TearDown() override { desk::setDesktopOpener(m_opener); }
  ProgramStore store;
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
  // The local file path of every open request, in order.
  QStringList opened;
  bool desktopHasProgram = true;

 private:
  desk::DesktopOpener m_opener;
};

TEST_F(SystemWindowTest, SysInfoShowsTheFactsAndOpensTheChosenFolder) {
  QSize grown;
  {
    DlgSysInfo dialog(nullptr);
    auto* text = dialog.control(u"MLINFO");
    EXPECT_TRUE(text->text().contains(QStringLiteral("Daten-Pfad: \t") + store.dataDir()));
    EXPECT_TRUE(text->text().contains(QStringLiteral("Datenbank-Treiber: \tStandard (DBFCDX)")));
    auto* folders = dialog.control<gui::ComboBox>(u"CMBPFADE");
    EXPECT_EQ(folders->itemCount(), 4);
    // No entry is chosen at first.
    EXPECT_EQ(folders->currentIndex(), -1);

    // The button speaks of what a Linux desktop has: a file manager.
    EXPECT_EQ(dialog.control(u"PSHEXPLORER")->text(), QStringLiteral("<--- Ordner im Dateimanager öffnen"));
    dialog.pshExplorer();  // nothing chosen: nothing opens
    EXPECT_TRUE(opened.isEmpty());
    // The combo box counts from 0, so index 2 is the third entry.
    folders->selectItem(2);  // "Daten-Pfad"
    dialog.pshExplorer();
    EXPECT_EQ(opened, QStringList{store.dataDir()});
    EXPECT_TRUE(ui.messages().empty());
    // Without a file manager on the desktop the user hears why nothing opens.
    desktopHasProgram = false;
    // The opener now fails, and a box explains why.
    dialog.pshExplorer();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains("kein Dateimanager")) << ui.messages()[0].text.toStdString();
    desktopHasProgram = true;

    dialog.show();
    // Growing the dialog by 50 by 40 pixels lets the restored size be told apart from the default.
    dialog.resize(dialog.width() + 50, dialog.height() + 40);
    QApplication::processEvents();
    grown = dialog.size();
    dialog.pshOk();
  }
  const QString saved = placementValue(store, QStringLiteral("SystemInfo"));
  // The placement is saved as ten comma-separated values.
  EXPECT_EQ(saved.split(',').size(), 10) << saved.toStdString();
  DlgSysInfo again(nullptr);
  again.show();
  QApplication::processEvents();
  EXPECT_EQ(again.size(), grown);
  // Opening again restores the size and leaves the saved value unchanged.
  EXPECT_EQ(placementValue(store, QStringLiteral("SystemInfo")), saved);
}

TEST_F(SystemWindowTest, ChangeHistoryShowsTheFileAsItIs) {
  const QString file = store.dataDir() + QStringLiteral("Update/BitteLesen.txt");
  // Before the file exists, the text names it as not found.
  EXPECT_EQ(DlgShowPatches::changeHistoryText(), QStringLiteral("BitteLesen.txt nicht gefunden!"));

  writeFile(file, QByteArray("Version 4.1\r\nNeu: Gr\xf6\xdf"
                             "e der Fenster\r\n"));
  // The single-byte umlauts in the file come out as the expected text, and CR LF becomes LF.
  EXPECT_EQ(DlgShowPatches::changeHistoryText(), QStringLiteral("Version 4.1\nNeu: Größe der Fenster\n"));
  writeFile(file, QByteArray());
  // An empty file gives an empty text, not the not-found message.
  EXPECT_EQ(DlgShowPatches::changeHistoryText(), QString());

  DlgShowPatches dialog(nullptr);
  // After post-init, printing is enabled and no box has come up.
  dialog.ensurePostInit();
  EXPECT_TRUE(dialog.control(u"PSHPRINT")->asWidget()->isEnabled());
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SystemWindowTest, AboutShowsProgramAndSchoolAndEmptyFieldsStayEmpty) {
  // An empty school name and location must stay empty in the about box.
  storeText("CNS", QString());
  storeText("CSO", QString());
  WinShell shell;
  QStringList texts;
  answerNextModal([&texts](QWidget* d) {
    auto* w = dynamic_cast<gui::Window*>(d);
    for (const char* name : {"FTAPPLICATION", "FTVERSION", "CERSTELLUNG", "FTORGANIZATION", "FTORT"})
      texts << w->control(QString::fromLatin1(name))->text();
    clickButton(d, u"PBOK");
  });
  shell.helpAboutDialog();
  // The version field puts the word "Version" before the stored version.
  EXPECT_EQ(texts, QStringList({"VU-ZIRE", "Version 4.1.006", "(25.11.2014)", "", ""}));
}

class FreeAccessTest : public SystemWindowTest {
 protected:
  // Each test gets a shown shell of 1200 by 800 pixels, whose MDI area hosts the browsers.
  void SetUp() override {
    SystemWindowTest::SetUp();
    shell = std::make_unique<WinShell>();
    shell->resize(1200, 800);
    shell->show();
  }
  void TearDown() override {
    // The shell goes before the desktop opener is put back.
    shell.reset();
    SystemWindowTest::TearDown();
  }
  // Lists the free browsers among the MDI area's subwindows, in the area's order.
  QList<DtwFreeBrowser*> browsers() const {
    QList<DtwFreeBrowser*> out;
    for (QMdiSubWindow* s : shell->mdiArea()->subWindowList())
      if (auto* b = qobject_cast<DtwFreeBrowser*>(s->widget())) out << b;
    return out;
  }
  std::unique_ptr<WinShell> shell;
};

TEST_F(FreeAccessTest, AFileThatIsNoTableGivesTheBoxAndNoWindow) {
  const QString file = store.dataDir() + QStringLiteral("NOTIZ.DBF");
  writeFile(file, "Dies ist keine Tabelle.\r\n");
  // The program's handler is in force, but the command's own one answers first: no error dialog.
  const db::ErrorHandler previousDb = db::errorHandler();
  const ErrorCallback previous = installErrorHandler();
  QList<ErrorDialogRequest> dialogs;
  // Records each error dialog request instead of showing it, and answers with 1.
  setErrorDialog([&dialogs](const ErrorDialogRequest& r) {
    dialogs << r;
    return 1;
  });
  // The file dialog is answered with the file that is no table.
  ui.answerFiles({file});
  shell->freierZugriff();
  setErrorCallback(previous);
  db::setErrorHandler(previousDb);
  setErrorDialog({});

  // The command handles the failed open itself: no error dialog, no window, and one box naming the
  // file.
  EXPECT_TRUE(dialogs.isEmpty());
  EXPECT_TRUE(browsers().isEmpty());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, QStringLiteral("Datenbank öffnen"));
  EXPECT_EQ(ui.messages()[0].text,
            QStringLiteral("Die Datenbank\r\n") + file + QStringLiteral("\r\nkonnte nicht geöffnet werden."));
}

TEST_F(FreeAccessTest, ATableOpensInABrowserThatKeepsItsPlace) {
  const QString file = store.dataDir() + QStringLiteral("ETAT1.DBF");
  ASSERT_TRUE(db::DbServer::create(file, {{"KONTO", u'C', 27, 0}, {"AKTIV", u'L', 1, 0}}));
  {
    db::DbServer t(file);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(t.append());
      EXPECT_TRUE(t.fieldPut(1, QStringLiteral("Konto %1").arg(i + 1)));
    }
  }
  // An empty answer is a cancelled file dialog.
  ui.answerFiles({});
  shell->freierZugriff();  // cancelled
  EXPECT_TRUE(browsers().isEmpty());
  ASSERT_EQ(ui.requests().size(), 1u);
  EXPECT_EQ(ui.requests()[0].file.caption, QStringLiteral("Wählen Sie eine Datenbank aus..."));
  // The file dialog starts in the data folder.
  EXPECT_EQ(ui.requests()[0].file.directory, store.dataDir());

  const QString cwd = QDir::currentPath();
  ui.answerFiles({file});
  shell->freierZugriff();
  EXPECT_EQ(QDir::currentPath(), cwd) << "the process keeps its working directory";
  ASSERT_EQ(browsers().size(), 1);
  DtwFreeBrowser* b = browsers()[0];
  EXPECT_EQ(b->windowTitle(), QStringLiteral("Freier Zugriff: ") + file);
  // The browser opens on record 1, with one column per field.
  EXPECT_EQ(b->browser()->server()->recNo(), 1u);
  EXPECT_EQ(b->browser()->columnCount(), 2);
  EXPECT_TRUE(b->browser()->column(2).checkBox) << "logical fields show as check boxes";
  // The minimum size is the designed size.
  EXPECT_EQ(b->minimumSize(), b->designSize());

  QMdiSubWindow* frame = b->frame();
  frame->showNormal();
  // The frame is placed at 20,30 and made 60 by 80 pixels larger than designed, so it can be told
  // apart from a default placement.
  frame->setGeometry(20, 30, b->designSize().width() + 60, b->designSize().height() + 80);
  const QRect placed = frame->geometry();
  // Closing saves the placement under "FreierZugriff"; the deferred deletion is flushed so the
  // window is gone before browsers() is asked.
  b->pshClose();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(browsers().isEmpty());
  EXPECT_EQ(placementValue(store, QStringLiteral("FreierZugriff")).split(',').size(), 10);
  // Nothing is written to the "Lieferant" section.
  EXPECT_TRUE(placementValue(store, QStringLiteral("Lieferant")).isEmpty());

  ui.answerFiles({file});
  shell->freierZugriff();
  ASSERT_EQ(browsers().size(), 1);
  // This screen is narrower than 1,024 pixels, so the browser opens maximised over its place.
  EXPECT_EQ(browsers()[0]->frame()->normalGeometry(), placed);
}

TEST_F(FreeAccessTest, TheStockTableOpensInItsOrderBereich) {
  const QString file = store.dataDir() + QStringLiteral("BESTAND.DBF");
  ASSERT_TRUE(db::DbServer::create(file, {{"BEREICH", u'C', 10, 0}}));
  {
    db::DbServer t(file);
    for (const char* b : {"Physik", "Biologie", "Chemie"}) {
      ASSERT_TRUE(t.append());
      EXPECT_TRUE(t.fieldPut(1, QString::fromLatin1(b)));
    }
    ASSERT_TRUE(t.createOrder(QStringLiteral("Bereich"), QString(), QStringLiteral("BEREICH")));
  }
  ui.answerFiles({file});
  shell->freierZugriff();
  ASSERT_EQ(browsers().size(), 1);
  db::DbServer* server = browsers()[0]->browser()->server();
  // The index order is selected on opening, so the first record shown is "Biologie", first in
  // alphabetical order though it was appended second.
  EXPECT_EQ(server->indexOrd(), 1);
  EXPECT_EQ(server->fieldGet(1).toString().trimmed(), QStringLiteral("Biologie"));
}

// The free browser on a copy of the school's data: a cell is written straight into the table
// under the record's lock; what the field cannot hold, or a record another workstation holds,
// leaves the cell and the file as they were and says why.
class FreeAccessSchoolTest : public FreeAccessTest {
 protected:
  void SetUp() override {
    FreeAccessTest::SetUp();
    const QDir school(fixture(QStringLiteral("school")));
    // Copies the fixture school's tables together with their index files.
    for (const char* f : {"ETAT1.DBF", "ETAT1.CDX", "ETAT3.DBF", "ETAT3.CDX", "JAHR.DBF", "JAHR.CDX"})
      ASSERT_TRUE(QFile::copy(school.filePath(QString::fromLatin1(f)), store.dataDir() + QString::fromLatin1(f)));
    // Each copy is made readable and writable for the owner, whatever the fixture's permissions,
    // so edits can land.
    for (const QString& f : QDir(store.dataDir()).entryList(QDir::Files))
      QFile::setPermissions(store.dataDir() + f, QFile::ReadOwner | QFile::WriteOwner);
    // The school's tables keep dates as text; a table of the kind with a date field.
    ASSERT_TRUE(db::DbServer::create(table("TERMINE.DBF"),
                                     {{"TERMIN", u'D', 8, 0}, {"ANLASS", u'C', 20, 0}, {"NOTIZ", u'M', 10, 0}}));
    db::DbServer t(table("TERMINE.DBF"));
    // One record with its date, text and memo fields set; the memo goes into TERMINE.FPT.
    ASSERT_TRUE(t.appendRecord(
        {{1, Date::fromYmd(2025, 5, 12)}, {2, QStringLiteral("Inventur")}, {3, QStringLiteral("Im Raum 12")}}));
  }
  // The full path of a table in the data folder.
  QString table(const char* name) const { return store.dataDir() + QString::fromLatin1(name); }
  // The file's bytes, or empty when it cannot be opened, for byte-for-byte comparisons.
  static QByteArray bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Freier Datenzugriff on the table; its browser.
  grid::DataBrowser* open(const char* name) {
    // Answers the file dialog with the table and starts free access; the result is nullptr when no
    // browser came up.
    ui.answerFiles({table(name)});
    shell->freierZugriff();
    if (browsers().isEmpty()) return nullptr;
    DtwFreeBrowser* w = browsers().last();
    // The newest browser is shown at normal size and made active, and events are processed, before
    // its grid is returned.
    w->frame()->showNormal();
    w->activateWindow();
    QApplication::processEvents();
    return w->browser();
  }
  void closeAll() {
    // Closes every browser and flushes deferred deletions, so browsers() is empty afterwards.
    for (DtwFreeBrowser* b : browsers()) b->pshClose();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // As the user edits a cell: the cell's editor, its text replaced by typing, then Enter.
  static void typeInto(grid::DataBrowser* b, int row, const char* field, const QString& entry) {
    // columnNumber counts fields from 1, while model columns count from 0.
    const QModelIndex index = b->serverModel()->index(row, b->columnNumber(QString::fromLatin1(field)) - 1);
    b->setCurrentIndex(index);
    b->edit(index);
    // The cell's editor must be a QLineEdit; otherwise the assertion below fails the test.
    auto* editor = qobject_cast<QLineEdit*>(b->indexWidget(index));
    ASSERT_NE(editor, nullptr) << field;
    editor->setFocus();
    // Selecting everything makes typing replace the old text.
    editor->selectAll();
    // Typed where the test library has the keys, else put in as an input method would.
    if (entry.isEmpty())
      QTest::keyClick(editor, Qt::Key_Backspace);
    else if (std::all_of(entry.begin(), entry.end(), [](QChar c) { return c.unicode() < 128; }))
      QTest::keyClicks(editor, entry);
    else
      editor->insert(entry);
    // Return commits the edit, and with it the write.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
  // The text the model shows for a cell, as the user sees it.
  static QString shown(grid::DataBrowser* b, int row, const char* field) {
    const QModelIndex index = b->serverModel()->index(row, b->columnNumber(QString::fromLatin1(field)) - 1);
    return b->serverModel()->data(index).toString();
  }
};

TEST_F(FreeAccessSchoolTest, AnEditLandsUnderTheRecordLockOrNotAtAll) {
  grid::DataBrowser* b = open("ETAT1.DBF");
  ASSERT_NE(b, nullptr);
  db::DbServer* server = b->server();
  // recnoAt maps a grid row to its record number, since the grid's order need not be the file's.
  const std::uint32_t recno = b->serverModel()->recnoAt(2);
  // Reads a field through a separate open of the table, so only what reached the file is seen.
  const auto readBack = [&](const char* field) {
    db::DbServer other(table("ETAT1.DBF"));
    other.goTo(recno);
    return other.fieldGet(QString::fromLatin1(field));
  };
  const Value rest = readBack("R_BETR");

  // A dot groups thousands and a comma is the decimal sign, so "1.500,25" is stored as 1500.25 and
  // shown as "1500,25".
  typeInto(b, 2, "V_BETR", QStringLiteral("1.500,25"));
  EXPECT_EQ(readBack("V_BETR"), Value(1500.25));
  EXPECT_EQ(readBack("R_BETR"), rest) << "only the field typed into";
  EXPECT_EQ(shown(b, 2, "V_BETR"), QStringLiteral("1500,25"));
  EXPECT_TRUE(server->lockList().isEmpty()) << "the lock goes with the write";
  EXPECT_TRUE(ui.messages().empty());

  // Another workstation holds the record: the box, the file and the cell as they were.
  db::DbServer other(table("ETAT1.DBF"));
  other.goTo(recno);
  // Another open holds the record lock, as another workstation would.
  ASSERT_TRUE(other.rLock());
  // The file's bytes before the refused edit, to show that nothing was written.
  const QByteArray before = bytes(table("ETAT1.DBF"));
  typeInto(b, 2, "V_BETR", QStringLiteral("9"));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Eintrag im Moment nicht möglich!"));
  EXPECT_EQ(bytes(table("ETAT1.DBF")), before);
  EXPECT_EQ(shown(b, 2, "V_BETR"), QStringLiteral("1500,25"));
  // Enter on a cell left as it was is no change: nothing to lock, nothing said.
  typeInto(b, 2, "V_BETR", QStringLiteral("1500,25"));
  // Typing the shown value again is no change, so no second box comes up.
  EXPECT_EQ(ui.messages().size(), 1u);
  other.unlock();
  // With the lock released, the same edit lands, again without a box.
  typeInto(b, 2, "V_BETR", QStringLiteral("9"));
  EXPECT_EQ(readBack("V_BETR"), Value(9.0));
  EXPECT_EQ(ui.messages().size(), 1u);

  // A logical field is a check box; its click is written under the lock as well.
  grid::DataBrowser* jahr = open("JAHR.DBF");
  ASSERT_NE(jahr, nullptr);
  const QModelIndex aktiv = jahr->serverModel()->index(0, jahr->columnNumber(u"AKTIV") - 1);
  const bool was = jahr->serverModel()->data(aktiv, Qt::CheckStateRole).toInt() == Qt::Checked;
  // Toggles the check box through the model, as a click would.
  EXPECT_TRUE(jahr->serverModel()->setData(aktiv, was ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
  db::DbServer years(table("JAHR.DBF"));
  years.goTo(jahr->serverModel()->recnoAt(0));
  // The file holds the flipped value.
  EXPECT_EQ(years.fieldGet(u"AKTIV"), Value(!was));
  EXPECT_TRUE(jahr->server()->lockList().isEmpty());
  closeAll();
}

TEST_F(FreeAccessSchoolTest, WhatAFieldCannotHoldLeavesTheTableByteForByte) {
  struct Case {
    const char* table;
    const char* field;
    QString entry;
    const char* says;
  };
  // Each case types a value the field cannot take and expects part of the box text: "12.5" is not
  // a number, "12345678,00" has 11 characters against the 10 allowed, "1,005" does not fit, an
  // empty numeric field is refused, KONTO gets more than 27 characters, the tick mark cannot be
  // stored, and a day that does not exist, an extra part or a three-digit year is no date.
  const Case cases[] = {
      {"ETAT1.DBF", "V_BETR", "abc", "„abc“ ist keine Zahl."},
      {"ETAT1.DBF", "V_BETR", "12.5", "ist keine Zahl"},
      {"ETAT1.DBF", "B_BETR", "12345678,00", "höchstens 10 Zeichen auf, davon 2 nach dem Komma"},
      {"ETAT1.DBF", "R_BETR", "1,005", "passt nicht in das Feld"},
      {"ETAT1.DBF", "R_BETR", "", "Im Feld R_BETR muss eine Zahl stehen."},
      {"ETAT1.DBF", "KONTO", "0200.5200       Schulleitung und Verwaltung", "höchstens 27 Zeichen"},
      {"ETAT1.DBF", "L_BUCH", QStringLiteral("12.03.2025 ✓"), "Zeichen, die das Feld L_BUCH nicht speichern kann"},
      {"ETAT3.DBF", "ZEICHEN", "12", "passt nicht in das Feld"},
      {"ETAT3.DBF", "ZEICHEN", "J", "„J“ ist keine Zahl."},
      {"ETAT3.DBF", "KUERZEL", "ABCDE", "höchstens 4 Zeichen"},
      {"TERMINE.DBF", "TERMIN", "120", "„120“ ist kein Datum."},
      {"TERMINE.DBF", "TERMIN", "30.02.2025", "ist kein Datum"},
      {"TERMINE.DBF", "TERMIN", "12.05.25.1", "TT.MM.JJJJ"},
      {"TERMINE.DBF", "TERMIN", "12.05.202", "Das Jahr braucht vier Ziffern"},
      {"TERMINE.DBF", "NOTIZ", QStringLiteral("Aula ✓"), "Zeichen, die das Feld NOTIZ nicht speichern kann"},
  };
  // TERMINE.FPT is compared too, because NOTIZ is a memo field.
  const char* files[] = {"ETAT1.DBF", "ETAT3.DBF", "TERMINE.DBF", "TERMINE.FPT"};
  QMap<QString, QByteArray> before;
  // Byte snapshots are taken before any case and compared once after all of them.
  for (const char* t : files) before[t] = bytes(table(t));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.field + " " + c.entry.toStdString());
    grid::DataBrowser* b = open(c.table);
    ASSERT_NE(b, nullptr);
    // The cell's shown text before the edit, which a refused edit must leave as it is.
    const QString was = shown(b, 0, c.field);
    ui.clear();
    typeInto(b, 0, c.field, c.entry);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, QStringLiteral("Eingabe nicht möglich"));
    EXPECT_TRUE(ui.messages()[0].text.contains(QString::fromUtf8(c.says))) << ui.messages()[0].text.toStdString();
    EXPECT_EQ(shown(b, 0, c.field), was);
    EXPECT_TRUE(b->server()->lockList().isEmpty());
    // Each case closes its browser, so the next case opens afresh.
    closeAll();
  }
  for (const char* t : files) EXPECT_EQ(bytes(table(t)), before[t]) << t;

  // What the fields hold lands.
  grid::DataBrowser* b = open("TERMINE.DBF");
  ASSERT_NE(b, nullptr);
  // A leap day in a leap year is accepted and stored as a date.
  typeInto(b, 0, "TERMIN", QStringLiteral("29.02.2028"));
  // The ü is not ASCII, so typeInto inserts the text as an input method would.
  typeInto(b, 0, "ANLASS", QStringLiteral("Zeugnisübergabe"));
  db::DbServer t(table("TERMINE.DBF"));
  t.goTop();
  EXPECT_EQ(t.fieldGet(u"TERMIN"), Value(Date::fromYmd(2028, 2, 29)));
  EXPECT_EQ(t.fieldGet(u"ANLASS").toString().trimmed(), QStringLiteral("Zeugnisübergabe"));
  // An empty entry clears the field with Backspace.
  typeInto(b, 0, "TERMIN", QString());
  db::DbServer again(table("TERMINE.DBF"));
  again.goTop();
  EXPECT_TRUE(again.fieldGet(u"TERMIN").toDate().isEmpty()) << "an empty date is a date field's blank";
  // A blank date shows either as blank or as the program's empty date text.
  EXPECT_TRUE(shown(b, 0, "TERMIN").trimmed().isEmpty() ||
              shown(b, 0, "TERMIN") == QString::fromLatin1(kEmptyDateText));
  closeAll();
}

TEST(FreeAccess, OnlyTheStockTableItselfIsTheStockTable) {
  // Only a file named BESTAND.DBF, in any case, counts; a longer name, an extra extension or a
  // folder of that name does not.
  EXPECT_TRUE(WinShell::isBestandTable(QStringLiteral("/daten/BESTAND.DBF")));
  EXPECT_TRUE(WinShell::isBestandTable(QStringLiteral("/daten/bestand.dbf")));
  EXPECT_FALSE(WinShell::isBestandTable(QStringLiteral("/daten/ALTBESTAND.DBF")));
  EXPECT_FALSE(WinShell::isBestandTable(QStringLiteral("/daten/BESTAND.DBF.BAK")));
  EXPECT_FALSE(WinShell::isBestandTable(QStringLiteral("/BESTAND.DBF/ETAT1.DBF")));
}

}  // namespace
