/*
 * Drives the shell through its menu against the SchoolData fixture: opening budget windows,
 * counting them in the global ETATOPEN, and opening the bookings window and the account rename
 * dialog from a budget window. Items 25420 to 25422 stay disabled while any budget window is open.
 * Each test sets the year source and registers the shell and budget commands in the global
 * registry, then resets the year source after the WinShell scope has ended.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "budget/commands.h"
#include "budget/dlgeditkonto.h"
#include "budget/dtabuchung.h"
#include "budget/dtaetat.h"
#include "budgettest.h"
#include "shell/shellcommands.h"
#include "shell/winshell.h"
#include "platform/gui/commandregistry.h"
#include "platform/grid/databrowser.h"
#include "platform/grid/servermodel.h"
#include "platform/gui/menu.h"
#include "platform/gui/guitest.h"

using namespace vz;

namespace {

// Collects the budget windows among the MDI subwindows in list order, and the dynamic_cast skips
// every other kind of subwindow.
QList<DtaEtat*> etatWindows(const WinShell& shell) {
  QList<DtaEtat*> out;
  for (QMdiSubWindow* s : shell.mdiArea()->subWindowList())
    if (auto* w = dynamic_cast<DtaEtat*>(s->widget())) out << w;
  return out;
}

}  // namespace

// The menu's "&Etat" opens budget windows; each counts in ETATOPEN and holds the year commands
// until the last one has closed.
TEST(EtatShell, MenuOpensBudgetWindowsAndTheYearCommandsWait) {
  test::SchoolData school;
  const QStringList years = {"JAHRWAHL", "JAHRNEU", "JAHRKILL"};
  // Fixes the year the shell reports to 2025, which then appears in the window titles.
  WinShell::setRechnungsjahrSource([] { return QStringLiteral("2025"); });
  shell::registerCommands(gui::commands());
  budget::registerCommands(gui::commands());
  // Empty handlers for the three year commands let their menu items be checked for enabling, and
  // they are removed again at the end.
  for (const QString& c : years) gui::commands().add(c, [](gui::ShellWindow&) {});
  {
    WinShell shell;
    gui::Menu* menu = shell.installMenu();
    shell.putMenu();
    shell.resize(1100, 700);
    shell.show();
    QApplication::processEvents();
    ASSERT_TRUE(menu->isItemEnabled(25416));

    menu->trigger(25416);
    menu->trigger(25416);
    QList<DtaEtat*> open = etatWindows(shell);
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0]->windowTitle(), "Etat-Verwaltung  Jahr 2025");
    // 45 rows are the visible accounts of the fixture.
    EXPECT_EQ(open[0]->browser()->serverModel()->rowCount(), 45);
    EXPECT_EQ(getGlobal(Symbol("ETATOPEN")).toNumber(), 2);
    for (int id : {25420, 25421, 25422}) EXPECT_FALSE(menu->isItemEnabled(id));

    open[0]->pshClose();
    QApplication::processEvents();
    // Deferred deletes are flushed, so the subwindow is really gone before windows and ETATOPEN
    // are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(etatWindows(shell).size(), 1);
    EXPECT_EQ(getGlobal(Symbol("ETATOPEN")).toNumber(), 1);
    for (int id : {25420, 25421, 25422}) EXPECT_FALSE(menu->isItemEnabled(id));

    // Closed through its frame: the same steps.
    etatWindows(shell)[0]->parentWidget()->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(etatWindows(shell).isEmpty());
    EXPECT_EQ(getGlobal(Symbol("ETATOPEN")).toNumber(), 0);
    // Only after the last budget window has closed do the three items become enabled again.
    for (int id : {25420, 25421, 25422}) EXPECT_TRUE(menu->isItemEnabled(id));
  }
  for (const QString& c : years) gui::commands().remove(c);
  WinShell::setRechnungsjahrSource({});
}

// "&Buchungen" opens the account's bookings as a sibling of the budget window; closing it by its
// frame writes the totals and lets the budget window close again. "&Etat-Konten bearbeiten" opens
// the account rename.
TEST(EtatShell, BookingsWindowAndAccountRenameFromTheShell) {
  test::SchoolData school;
  WinShell::setRechnungsjahrSource([] { return QStringLiteral("2025"); });
  shell::registerCommands(gui::commands());
  budget::registerCommands(gui::commands());
  {
    WinShell shell;
    gui::Menu* menu = shell.installMenu();
    shell.putMenu();
    shell.resize(1100, 700);
    shell.show();
    menu->trigger(25416);
    DtaEtat* etat = etatWindows(shell).value(0);
    ASSERT_NE(etat, nullptr);
    ASSERT_TRUE(test::goKonto(*etat->etatServer(), "2300.5204"));
    // Zeroing B_BETR in the window's server shows that closing the bookings window reads the
    // totals again, since 8488.56 is back afterwards.
    EXPECT_TRUE(etat->etatServer()->fieldPut(u"B_BETR", 0.0));
    etat->pshBuchen();
    QApplication::processEvents();
    DtaBuchung* bookings = nullptr;
    for (QMdiSubWindow* s : shell.mdiArea()->subWindowList())
      if (auto* w = dynamic_cast<DtaBuchung*>(s->widget())) bookings = w;
    ASSERT_NE(bookings, nullptr);
    EXPECT_EQ(bookings->windowTitle(), "Buchungen:  2300.5204       Sport        Jahr 2025");
    // While the account's bookings are open, the budget window's close button is disabled, and
    // isOpenFor recognises the key given without its trailing blanks.
    EXPECT_FALSE(etat->control(u"PSHCLOSE")->asWidget()->isEnabled());
    EXPECT_TRUE(DtaBuchung::isOpenFor("2300.5204       Sport"));

    bookings->parentWidget()->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(DtaBuchung::isOpenFor("2300.5204       Sport"));
    EXPECT_TRUE(etat->control(u"PSHCLOSE")->asWidget()->isEnabled());
    EXPECT_NEAR(etat->etatServer()->fieldGet(u"B_BETR").toNumber(), 8488.56, 0.001);  // read again

    ASSERT_TRUE(menu->isItemEnabled(25463));
    bool opened = false;
    // The dialog runner stands in for the modal loop: it records whether the opened dialog is a
    // DlgEditKonto and ends it with result 2.
    const gui::DialogRunnerGuard runner([&opened](gui::DialogWindow& d) {
      opened = dynamic_cast<DlgEditKonto*>(&d) != nullptr;
      return test::runModal(d, [&d] { d.endDialog(2); });
    });
    menu->trigger(25463);
    EXPECT_TRUE(opened);
  }
  WinShell::setRechnungsjahrSource({});
}
