/*
 * Tests the main window shell: that every menu item reaches its handler, the accelerators, the
 * quit question and the order of closing steps, the counter behind the budget-year items, the file
 * info box, the own-printouts grid and window placements. The ShellTest fixture builds a WinShell
 * with a fixed year source, the shell commands, probe classes for the later windows and a desktop
 * opener that only records paths. A scripted UI service captures every message and file request,
 * so tests assert on those instead of real dialogs. TearDown undoes SetUp in reverse and flushes
 * deferred deletes so no window outlives its test.
 */
#include <gtest/gtest.h>

#include "shelltest.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "core/errorhandler.h"
#include "shell/menshell.h"
#include "shell/menshell_def.h"
#include "core/placement.h"
#include "shell/shellcommands.h"
#include "shell/winshell.h"
#include "support/testsupport.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbsettings.h"
#include "platform/desk/shellopen.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/helpdisplay.h"
#include "platform/grid/databrowser.h"
#include "controls/widgetplacement.h"

using namespace vz;
using namespace vz::test;

namespace {

// Window classes that get a probe class in SetUp and are removed again in TearDown.
const QStringList kLaterWindows = {
    QStringLiteral("DTAETAT"),     QStringLiteral("DTAJOURNAL"),   QStringLiteral("DTALIEFERANT"),
    QStringLiteral("DTAINVENTAR"), QStringLiteral("DTAAUSDRUCKE"), QStringLiteral("DLGEDITKONTO"),
    QStringLiteral("SETUP"),       QStringLiteral("BENUTZERINFO"), QStringLiteral("NETZ")};

// Outside a running event loop, processEvents does not delete objects queued with deleteLater, so
// closed MDI children would linger; sending the DeferredDelete events forces their deletion before
// the next assertion.
void flushDeletes() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Finds the probe child whose object name equals the class name, or returns nullptr; tests use it
// both to find a window and to prove it is gone.
ProbeWindow* probe(const WinShell& shell, const QString& className) {
  for (QMdiSubWindow* s : shell.mdiArea()->subWindowList())
    if (auto* p = dynamic_cast<ProbeWindow*>(s->widget()); p && p->objectName() == className) return p;
  return nullptr;
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The year source is set before the shell is built and putMenu runs, so captions and titles
    // carry 2014.
    WinShell::setRechnungsjahrSource([] { return QStringLiteral("2014"); });
    shell::registerCommands(gui::commands());
    for (const QString& c : kLaterWindows) addProbeClass(c);
    // The previous opener is kept in m_opener and put back in TearDown; this one only records the
    // local path and reports success.
    m_opener = desk::setDesktopOpener([this](const QUrl& url) {
      opened << url.toLocalFile();
      return true;
    });
    shell = std::make_unique<WinShell>();
    // Quits are counted instead of carried out, so tests can check that the program would end.
    shell->setQuitOwner([this] { ++quits; });
    menu = shell->installMenu();
    shell->putMenu();
    shell->resize(1100, 700);
    // Showing and activating the shell and processing events lets the key clicks of the
    // accelerator test reach it.
    shell->show();
    shell->activateWindow();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The shell is destroyed first, while the window classes and commands its children and menu
    // refer to are still registered.
    shell.reset();
    for (const QString& c : kLaterWindows) gui::WindowClasses::remove(c);
    for (const QString& c : registered) gui::commands().remove(c);
    WinShell::setRechnungsjahrSource({});
    desk::setDesktopOpener(m_opener);
    flushDeletes();
  }
  // Registers a command that records its name, with " (ohne Menü)" appended when the shell has no
  // menu at call time; the name is kept so TearDown can remove it.
  void registerRecording(const QString& name) {
    registered << name;
    gui::commands().add(name, [this, name](gui::ShellWindow& s) { calls << name + (s.menu() ? "" : " (ohne Menü)"); });
  }
  // Captions of all messages the scripted UI received since its last clear.
  QStringList captions() const {
    QStringList out;
    for (const MessageRequest& m : ui.messages()) out << m.caption;
    return out;
  }

  ProgramStore store;
  ScriptedUiService ui;
  // Installs ui as the UI service for the fixture's lifetime; it is declared after ui, so it is
  // destroyed before ui.
  UiServiceGuard guard{&ui};
  std::unique_ptr<WinShell> shell;
  MenShell* menu = nullptr;
  QStringList calls, registered, opened;
  int quits = 0;

 private:
  desk::DesktopOpener m_opener;
};

// Every item of the main menu reaches its handler: a command or opener of the shell, or a command
// a later subsystem registers. What has no handler yet is disabled and does nothing.
TEST_F(ShellTest, EveryMenuItemReachesItsHandler) {
  // How the effect of a menu item is checked; the meaning of a row's detail depends on this kind.
  enum class Reach { Window, Modal, Message, Files, Help, Later };
  struct Row {
    int id;
    Reach reach;
    const char* detail;
  };
  // One row per menu item: the command name, window class, message caption, file dialog caption,
  // help file or page, or modal dialog class the item must reach.
  const Row rows[] = {
      {25416, Reach::Window, "DTAETAT"},
      {25417, Reach::Window, "DTAJOURNAL"},
      {25418, Reach::Window, "DTALIEFERANT"},
      {25420, Reach::Later, "JAHRWAHL"},
      {25421, Reach::Later, "JAHRNEU"},
      {25422, Reach::Later, "JAHRKILL"},
      {25424, Reach::Window, "DTAINVENTAR"},
      {25426, Reach::Window, "SETUP"},
      {25428, Reach::Message, "Tabellen fehlen"},  // this data directory has none
      {25430, Reach::Message, "VU-ZIRE"},
      {25433, Reach::Later, "NEWREPORT"},
      {25434, Reach::Later, "NEWLABELREPORT"},
      {25435, Reach::Later, "NEWCROSSTABREPORT"},
      {25437, Reach::Later, "STANDARDREPORTWIZARD"},
      {25438, Reach::Later, "LABELREPORTWIZARD"},
      {25439, Reach::Later, "CROSSTABREPORTWIZARD"},
      {25440, Reach::Later, "OPENREPORT"},
      {25442, Reach::Help, "reportdesigner.html"},
      {25444, Reach::Window, "DTAAUSDRUCKE"},
      {25446, Reach::Later, "REORGANISATION"},
      {25447, Reach::Later, "FILECHECK"},
      {25449, Reach::Later, "PROTOKOLL"},
      {25450, Reach::Window, "BENUTZERINFO"},
      {25453, Reach::Later, "BACKUP"},
      {25454, Reach::Later, "RESTORE"},
      {25457, Reach::Later, "NEUPASSWORT"},
      {25458, Reach::Files, "Wählen Sie eine Datenbank aus..."},
      {25459, Reach::Message, "Info"},
      {25460, Reach::Later, "RESTORE_VERS3"},
      {25462, Reach::Window, "NETZ"},
      {25463, Reach::Window, "DLGEDITKONTO"},
      {25465, Reach::Help, "vuzire"},
      {25466, Reach::Message, "Abfrage"},
      {25468, Reach::Modal, "vz::WdlgAbout"},
      {25470, Reach::Later, "INETUPDATE"},
      {25471, Reach::Later, "CHECKUPDATE"},
      {25474, Reach::Later, "GETQXFEEDS"},
      {25475, Reach::Later, "INTERNETHOTLINE"},
      {25476, Reach::Later, "INTERNETFORUM"},
      {25477, Reach::Later, "INTERNETHELPDESK"},
      {25478, Reach::Later, "TELVARO"},
      {25480, Reach::Later, "QXINTERNET"},
      {25482, Reach::Modal, "vz::DlgShowPatches"},
      {25483, Reach::Modal, "vz::DlgSysInfo"},
  };
  // Every menu entry of kind Item needs a row, so a new item cannot go untested; entries of other
  // kinds are skipped.
  QList<int> covered;
  for (const Row& r : rows) covered << r.id;
  for (const MenShellEntry& e : menShellEntries())
    if (e.kind == MenuEntryKind::Item) {
      EXPECT_TRUE(covered.contains(e.id)) << "menu item without a row: " << e.id;
    }

  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    const QString detail = QString::fromUtf8(r.detail);
    // Cleared per row so message and request checks see only this item's output.
    ui.clear();
    switch (r.reach) {
      case Reach::Later:
        // Without a registered command the item is disabled and triggering it does nothing; once
        // the command exists and the rules are applied again, one trigger runs exactly that
        // command.
        EXPECT_FALSE(menu->isItemEnabled(r.id));
        EXPECT_FALSE(menu->trigger(r.id));
        registerRecording(detail);
        shell->applyMenuRules();
        ASSERT_TRUE(menu->isItemEnabled(r.id));
        calls.clear();
        EXPECT_TRUE(menu->trigger(r.id));
        EXPECT_EQ(calls, QStringList{detail});
        break;
      case Reach::Window:
        // Removing the class first proves that the item is enabled by the class and not by
        // default.
        gui::WindowClasses::remove(detail);
        shell->applyMenuRules();
        EXPECT_FALSE(menu->isItemEnabled(r.id)) << "enabled before its window class exists";
        addProbeClass(detail);
        shell->applyMenuRules();
        ASSERT_TRUE(menu->isItemEnabled(r.id));
        EXPECT_TRUE(menu->trigger(r.id));
        EXPECT_NE(probe(*shell, detail), nullptr);
        // Deleting the children keeps the next rows and probe lookups free of this window.
        qDeleteAll(shell->mdiArea()->subWindowList());
        break;
      case Reach::Modal: {
        QString seen;
        // Records the class name of the next modal dialog, or "-" when none is passed.
        answerNextModal([&seen](QWidget* d) { seen = d ? QString::fromLatin1(d->metaObject()->className()) : "-"; });
        EXPECT_TRUE(menu->trigger(r.id));
        EXPECT_EQ(seen, detail);
        break;
      }
      case Reach::Message:
        EXPECT_TRUE(menu->trigger(r.id));
        EXPECT_TRUE(captions().contains(detail)) << captions().join('|').toStdString();
        break;
      case Reach::Files:
        EXPECT_TRUE(menu->trigger(r.id));
        ASSERT_FALSE(ui.requests().empty());
        // Only the last file request counts, that of this trigger.
        EXPECT_EQ(ui.requests().back().file.caption, detail);
        break;
      case Reach::Help: {
        EXPECT_TRUE(menu->trigger(r.id));
        bool shown = false;
        // The help counts as shown when any help display child names the file or ends its page
        // with the detail, and shows a non-empty page.
        for (gui::HelpDisplay* h : shell->findChildren<gui::HelpDisplay*>())
          if (h->helpFile().contains(detail, Qt::CaseInsensitive) ||
              h->shownPage().toString().endsWith(detail, Qt::CaseInsensitive))
            shown = shown || !h->shownPage().isEmpty();
        EXPECT_TRUE(shown);
        break;
      }
    }
  }
  // The rows ran ende through the scripted UI; its default answer kept the shell.
  EXPECT_TRUE(shell->isVisible()) << "the quit question's default (No) keeps the program";
  EXPECT_EQ(opened.size(), 1);  // the manual, after "Abfrage" answered with its default Yes
  // Without a shipped handbook it is printed from the help pages into the settings directory.
  EXPECT_TRUE(opened.value(0).endsWith("Handbuch.pdf")) << opened.value(0).toStdString();
  // A PDF file begins with "%PDF", so this proves a real document was written.
  EXPECT_TRUE(test::readFile(opened.value(0)).startsWith("%PDF"));
}

TEST_F(ShellTest, AcceleratorsOpenBudgetAndInventoryAndAskToQuit) {
  QTest::keyClick(shell.get(), Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(shell.get(), Qt::Key_I, Qt::ControlModifier);
  ASSERT_NE(probe(*shell, "DTAETAT"), nullptr);
  ASSERT_NE(probe(*shell, "DTAINVENTAR"), nullptr);
  EXPECT_EQ(probe(*shell, "DTAETAT")->windowTitle(), QStringLiteral("Etat-Verwaltung  Jahr 2014"));
  EXPECT_EQ(probe(*shell, "DTAINVENTAR")->windowTitle(), QStringLiteral("Inventar"));

  ui.answer(MsgAnswer::No);
  QTest::keyClick(shell.get(), Qt::Key_F4, Qt::AltModifier);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Programm wirklich beenden?"));
  EXPECT_TRUE(shell->isVisible());
}

// putMenu writes the year after a tab into two captions and keeps their hyperlabels; calling it
// again with a new source updates the caption. menuGetId finds an item by a lowercase name and
// yields 0 for an unknown one.
TEST_F(ShellTest, PutMenuShowsTheYearInTwoCaptionsAndKeepsTheirCommands) {
  EXPECT_EQ(menu->action(25416)->text(), QStringLiteral("&Etat   \t2014"));
  EXPECT_EQ(menu->action(25417)->text(), QStringLiteral("&Buchungsjournal   \t2014"));
  EXPECT_EQ(menu->hyperLabel(25416)->name.name, QStringLiteral("ETAT"));
  EXPECT_EQ(menu->hyperLabel(25416)->description, QStringLiteral("Etatverwaltung öffnen"));
  EXPECT_EQ(getGlobal(Symbol("CRECHNUNGSJAHR")).toString(), QStringLiteral("2014"));

  WinShell::setRechnungsjahrSource([] { return QStringLiteral("2015"); });
  shell->putMenu();
  EXPECT_EQ(menu->action(25417)->text(), QStringLiteral("&Buchungsjournal   \t2015"));
  EXPECT_EQ(menuGetId(menu, "setup"), 25426);
  EXPECT_EQ(menuGetId(menu, "GIBTSNICHT"), 0);
}

// With No, ende stops after the question: no command runs, the menu stays, no quit is counted.
TEST_F(ShellTest, TheQuitQuestionHasNoAsDefaultAndNoKeepsEverything) {
  registerRecording("LOGAUS");
  ui.answer(MsgAnswer::No);
  shell->ende();
  ASSERT_EQ(ui.messages().size(), 1u);
  const MessageRequest q = ui.messages()[0];
  EXPECT_EQ(q.caption, QStringLiteral("VU-ZIRE"));
  EXPECT_EQ(q.buttons, MsgButtons::YesNo);
  EXPECT_EQ(q.icon, MsgIcon::Question);
  EXPECT_EQ(q.defaultButton, MsgAnswer::No);
  EXPECT_TRUE(shell->isVisible());
  EXPECT_EQ(shell->menu(), menu);
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(quits, 0);
}

// The children close first, each with its own closing steps; one that refuses keeps the program
// and the log-on. Only then the menu goes and the workstation logs off.
TEST_F(ShellTest, QuitClosesTheChildrenFirstAndARefusalCancelsIt) {
  registerRecording("LOGAUS");
  registerRecording("ABMELDUNG");
  // Opening suppliers before inventory fixes the closing order checked below.
  menu->trigger(25418);  // Lieferanten
  menu->trigger(25424);  // Inventar: its form holds a change
  auto* suppliers = probe(*shell, "DTALIEFERANT");
  auto* inventory = probe(*shell, "DTAINVENTAR");
  ASSERT_TRUE(suppliers && inventory);
  suppliers->onClose = [this] { calls << "Lieferanten schließen"; };
  inventory->onClose = [this] { calls << "Inventar schließen"; };
  inventory->refuse = true;

  ui.answer(MsgAnswer::Yes);
  shell->ende();
  // Flushing deletes lets the closed suppliers' subwindow vanish before the lookup below expects
  // nullptr.
  flushDeletes();
  EXPECT_TRUE(shell->isVisible());
  EXPECT_EQ(shell->menu(), menu);
  // The inventory's closing steps run even though it refuses; its refusal alone keeps the program,
  // the menu and the log-on.
  EXPECT_EQ(calls, QStringList({"Lieferanten schließen", "Inventar schließen"}));
  EXPECT_EQ(probe(*shell, "DTALIEFERANT"), nullptr);
  ASSERT_EQ(probe(*shell, "DTAINVENTAR"), inventory);

  calls.clear();
  inventory->refuse = false;
  ui.answer(MsgAnswer::Yes);
  shell->ende();
  // Both log-off commands record "(ohne Menü)", proving the menu was removed before they ran.
  EXPECT_EQ(calls, QStringList({"Inventar schließen", "LOGAUS (ohne Menü)", "ABMELDUNG (ohne Menü)"}));
  EXPECT_FALSE(shell->isVisible());
  EXPECT_GE(quits, 1);
  EXPECT_FALSE(shell->lists());
}

// One counter for budget and journal windows: the budget-year items come back only when the last
// of them has closed, and enabling the whole menu does not bring them back earlier.
TEST_F(ShellTest, TheYearItemsWaitForTheLastBudgetOrJournalWindow) {
  // Registering the three year commands and applying the rules enables their items.
  for (const char* c : {"JAHRWAHL", "JAHRNEU", "JAHRKILL"}) registerRecording(c);
  shell->applyMenuRules();
  const QList<int> years = {25420, 25421, 25422};
  for (int id : years) ASSERT_TRUE(menu->isItemEnabled(id));

  menu->trigger(25416);
  menu->trigger(25417);
  EXPECT_EQ(shell->yearWindows(), 2);
  // ETATOPEN is 1 while the counter is 2, so it does not hold the count.
  EXPECT_EQ(getGlobal(Symbol("ETATOPEN")).toNumber(), 1);
  for (int id : years) EXPECT_FALSE(menu->isItemEnabled(id));

  // Disabling and enabling the whole menu must respect both the counter and the missing handlers.
  menuEnableAll(menu, false);
  menuEnableAll(menu);  // as the backup does on its way out
  for (int id : years) EXPECT_FALSE(menu->isItemEnabled(id));
  EXPECT_TRUE(menu->isItemEnabled(25428));
  EXPECT_FALSE(menu->isItemEnabled(25453)) << "a command without a handler stays disabled";

  // The probe's parent is its MDI subwindow; closing it and flushing deletes lowers the counter.
  probe(*shell, "DTAETAT")->parentWidget()->close();
  flushDeletes();
  EXPECT_EQ(shell->yearWindows(), 1);
  for (int id : years) EXPECT_FALSE(menu->isItemEnabled(id));
  probe(*shell, "DTAJOURNAL")->parentWidget()->close();
  flushDeletes();
  EXPECT_EQ(shell->yearWindows(), 0);
  // The items return only when the counter reaches 0.
  for (int id : years) EXPECT_TRUE(menu->isItemEnabled(id));
}

TEST_F(ShellTest, InfoCountsTheRecordsOfTheFourTables) {
  const db::DbStructure fields = {{QStringLiteral("NAME"), u'C', 10, 0}};
  // Four tables with one character field; only Etat2 gets records, three of them.
  for (const char* t : {"Inventar.dbf", "Etat1.dbf", "Etat2.dbf", "Etat3.dbf"})
    ASSERT_TRUE(db::DbServer::create(store.dataDir() + QLatin1String(t), fields));
  {
    db::DbServer etat2(store.dataDir() + QStringLiteral("Etat2.dbf"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(etat2.append());
  }
  shell->info();
  ASSERT_EQ(ui.messages().size(), 1u);
  const MessageRequest box = ui.messages()[0];
  EXPECT_EQ(box.caption, QStringLiteral(" Datei-Info"));
  EXPECT_EQ(box.icon, MsgIcon::Information);
  // Etat2's three records appear as bookings, and the lines are separated by CRLF.
  EXPECT_TRUE(
      box.text.startsWith(QStringLiteral("0  Datensätze im Inventar\r\n\r\n0  Konten im Etat\r\n"
                                         "3  Buchungen im Etat\r\n0  Lieferanten im Etat\r\n\r\n")))
      << box.text.toStdString();
  EXPECT_TRUE(box.text.contains(QStringLiteral(" MB freier Speicher\r\nauf Festplatte /")));
}

// The own-printouts window gets the printout definitions in its grid: three columns with their
// captions, the file name column wide.
TEST_F(ShellTest, OwnPrintoutsShowTheirDefinitionsInTheWindowsGrid) {
  const QString file = store.dataDir() + QStringLiteral("Ausdruck_s.dbf");
  ASSERT_TRUE(db::DbServer::create(
      file, {{"BESCHREIB", u'C', 50, 0}, {"DATEINAME", u'C', 255, 0}, {"QUELLE", u'C', 1, 0}, {"DATEN", u'C', 8, 0}}));
  {
    db::DbServer t(file);
    ASSERT_TRUE(t.append());
    EXPECT_TRUE(t.fieldPut(1, QStringLiteral("Inventar nach Räumen")));
  }
  // Replaces the probe class with a form built from the testGridWindow template and a DataBrowser
  // for its grid control, id 100.
  gui::WindowClasses::add(QStringLiteral("DTAAUSDRUCKE"), [](QWidget* owner) -> QWidget* {
    auto* w = new gui::FormWindow(owner, u"testGridWindow");
    new grid::DataBrowser(w, 100);
    return w;
  });
  shell->applyMenuRules();
  ASSERT_TRUE(menu->trigger(25444));
  ASSERT_EQ(shell->mdiArea()->subWindowList().size(), 1);
  auto* grid = shell->mdiArea()->subWindowList()[0]->widget()->findChild<grid::DataBrowser*>();
  ASSERT_TRUE(grid && grid->server());
  // The table has four fields but the grid shows three columns, counted from 1 here.
  ASSERT_EQ(grid->columnCount(), 3);
  EXPECT_EQ(grid->column(1).caption, QStringLiteral("Beschreibung"));
  EXPECT_EQ(grid->column(2).caption, QStringLiteral("Dateiname "));
  EXPECT_EQ(grid->column(3).caption, QStringLiteral("Daten aus  "));
  EXPECT_EQ(grid->column(2).width, 292);
  // The value is trimmed because the character field is padded to 50.
  EXPECT_EQ(grid->server()->fieldGet(1).toString().trimmed(), QStringLiteral("Inventar nach Räumen"));
}

// The fresh store holds no saved placements, yet the reset still confirms with an Info message.
TEST_F(ShellTest, ResettingThePlacementsConfirmsAlsoWhenNothingWasSaved) {
  shell->restoreOriginalFenster();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, QStringLiteral("Info"));
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Größe und Position der Fenster wurde zurückgesetzt."));
}

// An MDI child comes back where it was, maximised included.
TEST_F(ShellTest, PlacementOfAnMdiChildRoundTrips) {
  menu->trigger(25418);
  ProbeWindow* w = probe(*shell, "DTALIEFERANT");
  ASSERT_TRUE(w);
  w->parentWidget()->showNormal();
  // The geometry is set on the subwindow in normal state so the saved rectangle is known: right is
  // 37 + 400 = 437.
  w->parentWidget()->setGeometry(37, 21, 400, 260);
  saveFenster(QStringLiteral("Lieferant"), w);
  const WindowPlacement saved = *WidgetPlacement(w).windowPlacement();
  EXPECT_EQ(saved.left, 37);
  EXPECT_EQ(saved.right, 437);
  EXPECT_EQ(saved.showCmd, WindowPlacement::kShowNormal);

  w->parentWidget()->showMaximized();
  // The same window saved under a second name keeps its maximised state separately from the first.
  saveFenster(QStringLiteral("Inventar"), w);
  qDeleteAll(shell->mdiArea()->subWindowList());

  menu->trigger(25418);
  w = probe(*shell, "DTALIEFERANT");
  restoreFenster(QStringLiteral("Lieferant"), w);
  EXPECT_FALSE(w->parentWidget()->isMaximized());
  EXPECT_EQ(w->parentWidget()->geometry(), QRect(37, 21, 400, 260));
  restoreFenster(QStringLiteral("Inventar"), w);
  // Restoring a maximised placement maximises the child while keeping the normal rectangle, whose
  // left stays 37.
  EXPECT_TRUE(w->parentWidget()->isMaximized());
  const WindowPlacement max = *WidgetPlacement(w).windowPlacement();
  EXPECT_EQ(max.showCmd, WindowPlacement::kShowMaximized);
  EXPECT_EQ(max.left, 37) << "the restored rectangle survives the maximised state";
}

}  // namespace
