#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "budget/commands.h"
#include "budget/dtaetat.h"
#include "budgettest.h"
#include "shell/shellcommands.h"
#include "shell/winshell.h"
#include "platform/gui/commandregistry.h"
#include "platform/grid/databrowser.h"
#include "platform/grid/servermodel.h"
#include "platform/gui/menu.h"

using namespace vz;

namespace {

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
  WinShell::setRechnungsjahrSource([] { return QStringLiteral("2025"); });
  shell::registerCommands(gui::commands());
  budget::registerCommands(gui::commands());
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
    EXPECT_EQ(open[0]->browser()->serverModel()->rowCount(), 45);
    EXPECT_EQ(getGlobal(Symbol("ETATOPEN")).toNumber(), 2);
    for (int id : {25420, 25421, 25422}) EXPECT_FALSE(menu->isItemEnabled(id));

    open[0]->pshClose();
    QApplication::processEvents();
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
    for (int id : {25420, 25421, 25422}) EXPECT_TRUE(menu->isItemEnabled(id));
  }
  for (const QString& c : years) gui::commands().remove(c);
  WinShell::setRechnungsjahrSource({});
}
