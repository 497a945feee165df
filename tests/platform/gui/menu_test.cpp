/*
 * Drives a Menu built from the testMenu template and attached to a ShellWindow, and checks how
 * menu ids reach commands. The fixture registers command names against Shell's member functions,
 * and Shell logs each call in calls, which the tests compare. The ids used below come from
 * testMenu: 25416 is ETAT, 25417 JOURNAL, 25419 the year pop-up holding only 25420 JAHRWAHL, and
 * 25464 the help pop-up holding only 25465. The command registry and the window classes are
 * global, so TearDown removes every name the tests added.
 */
#include <gtest/gtest.h>

#include "guitest.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>

#include "platform/gui/commandregistry.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/menu.h"
#include "platform/gui/shellwindow.h"

namespace vz::test {
namespace {

// Its methods are the targets registered in SetUp. The test expects jahrWahl, which returns the
// shell, to be run like the others.
class Shell : public gui::ShellWindow {
  Q_OBJECT
 public:
  QStringList calls;
  void etat() { calls << "shell etat"; }
  void journal() { calls << "shell journal"; }
  gui::ShellWindow* jahrWahl() {
    calls << "shell jahrWahl";
    return this;
  }
};

// A window class for the opener test, laid out from testForm.
class SetupWindow : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit SetupWindow(QWidget* owner) : FormWindow(owner, u"testForm") {}
};

// journal is exposed to the meta-object system. The test expects JOURNAL from this child's own
// menu to reach it, while ETAT, which it lacks, still goes to the shell.
class ChildWithMenu : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit ChildWithMenu(QWidget* owner) : FormWindow(owner, u"testForm") {}
  Q_INVOKABLE void journal() { calls << "child journal"; }
  QStringList calls;
};

struct ShellFixture : ::testing::Test {
  void SetUp() override {
    // "Journal" is added here, but the template's "JOURNAL" reaches it and TearDown removes
    // "JOURNAL", so names are expected to match regardless of case.
    gui::commands().add(QStringLiteral("ETAT"), &Shell::etat);
    gui::commands().add(QStringLiteral("Journal"), &Shell::journal);
    gui::commands().add(QStringLiteral("JAHRWAHL"), &Shell::jahrWahl);
    menu = new gui::Menu(u"testMenu");
    shell.setMenu(menu);
    shell.resize(900, 600);
    shell.show();
    // Ctrl+E only arrives if the shell is the active window. The events are processed so
    // activation has happened before the tests run.
    shell.activateWindow();
    QApplication::processEvents();
  }
  void TearDown() override {
    for (const char* c : {"ETAT", "JOURNAL", "JAHRWAHL", "SETUP"}) gui::commands().remove(QString::fromLatin1(c));
    gui::WindowClasses::remove(QStringLiteral("Setup"));
  }
  Shell shell;
  gui::Menu* menu;
};

TEST_F(ShellFixture, AMenuCommandRunsTheRegisteredCommandWithTheShell) {
  // The second id sits inside a nested pop-up. Both calls are expected in the order triggered.
  menu->action(25416)->trigger();
  menu->action(25420)->trigger();  // inside a nested pop-up, method returns the shell
  EXPECT_EQ(shell.calls, QStringList({"shell etat", "shell jahrWahl"}));
  EXPECT_EQ(menu->action(25416)->text(), QStringLiteral("&Etat\tSTRG+E"));
  EXPECT_EQ(menu->action(25416)->statusTip(), QStringLiteral("Etatverwaltung öffnen"));
  // Two top-level pop-ups in the template, Daten and Hilfe, give two bar entries.
  EXPECT_EQ(shell.menuBar()->actions().size(), 2);
}

TEST_F(ShellFixture, DisabledItemsDoNothingAndAcceleratorsFollowTheItem) {
  ASSERT_EQ(QApplication::activeWindow(), &shell);
  QTest::keyClick(&shell, Qt::Key_E, Qt::ControlModifier);
  menu->disableItem(25416);
  // A disabled item's trigger reports false, and the Ctrl+E that follows runs nothing.
  EXPECT_FALSE(menu->trigger(25416));
  QTest::keyClick(&shell, Qt::Key_E, Qt::ControlModifier);
  menu->enableItem(25416);
  // A new caption (the year in place of the shortcut text) keeps command and accelerator.
  const gui::HyperLabel old = *menu->hyperLabel(25416);
  // The name and description are copied from the old label, so only the caption changes. The log
  // then holds two etat calls, one before the disable and one after the re-enable.
  menu->registerItem(25416, {old.name, QStringLiteral("&Etat   \t2014"), old.description});
  EXPECT_EQ(menu->action(25416)->text(), QStringLiteral("&Etat   \t2014"));
  QTest::keyClick(&shell, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(shell.calls, QStringList({"shell etat", "shell etat"}));
  EXPECT_EQ(menu->hyperLabel(25416)->description, QStringLiteral("Etatverwaltung öffnen"));
}

// A pop-up whose entries are all disabled is disabled, up through its holders; one entry back
// enables it again, unless the pop-up itself was switched off.
TEST_F(ShellFixture, PopupsFollowTheirEntries) {
  menu->disableItem(25420);
  EXPECT_FALSE(menu->isItemEnabled(25419));
  EXPECT_TRUE(menu->isItemEnabled(25415));  // "Daten" still has enabled entries
  menu->disableItem(25465);
  EXPECT_FALSE(menu->isItemEnabled(25464));
  menu->enableItem(25465);
  EXPECT_TRUE(menu->isItemEnabled(25464));
  // Switching off the pop-up itself differs from losing its last entry: re-enabling 25420 below
  // brings back 25419, but not 25464.
  menu->disableItem(25464);
  EXPECT_FALSE(menu->isItemEnabled(25464));
  menu->enableItem(25420);
  EXPECT_TRUE(menu->isItemEnabled(25419));
  EXPECT_FALSE(menu->isItemEnabled(25464));
  menu->enableItem(25464);
  EXPECT_TRUE(menu->isItemEnabled(25464));
}

TEST_F(ShellFixture, RegistrationsKeepTheirOrderAndAreFoundByCommand) {
  // The lookup ignores case and answers 0 for an unknown command.
  EXPECT_EQ(menu->idOf(u"setup"), 25426);
  EXPECT_EQ(menu->idOf(u"KEINER"), 0);
  EXPECT_EQ(menu->items().first().id, 25415);
  // The template has twelve entries, and its two separators are not counted, which leaves ten
  // items.
  EXPECT_EQ(menu->items().size(), 10);
  menu->disableItem(25419);  // a pop-up: its items cannot be reached
  EXPECT_FALSE(menu->isItemEnabled(25419));
  EXPECT_FALSE(menu->action(25419)->isEnabled());
  menu->disableItem(99999);  // unknown numbers are ignored
}

TEST_F(ShellFixture, AnOpenerOpensItsWindowClassOnceTheClassExists) {
  gui::commands().addOpener(QStringLiteral("setup"), QStringLiteral("Setup"));
  // The opener maps command setup to class "Setup". Until that class is registered, triggering it
  // fails.
  EXPECT_FALSE(menu->trigger(25426));
  gui::WindowClasses::add<SetupWindow>(QStringLiteral("Setup"));
  EXPECT_TRUE(menu->trigger(25426));
  ASSERT_EQ(shell.childWindows().size(), 1);
  EXPECT_NE(qobject_cast<SetupWindow*>(shell.childWindows().first()), nullptr);
  EXPECT_TRUE(shell.childWindows().first()->frame()->isVisible());
  EXPECT_FALSE(menu->trigger(25427));  // a command nothing registered
}

TEST_F(ShellFixture, ToolBarButtonsRunAndFollowTheirMenuItems) {
  auto* bar = new gui::ToolBar;
  bar->appendItem(1, 25416, QStringLiteral("Etat"));
  bar->appendSeparator();
  bar->appendItem(2, 25417, QStringLiteral("Buchungsjournal"));
  QPixmap strip(32, 16);
  strip.fill(Qt::red);
  bar->setBitmap(strip);
  menu->setToolBar(bar);
  // The menu is set again once the bar is attached. The test then expects the bar to be visible.
  shell.setMenu(menu);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(bar->button(25417)->icon().isNull());
  EXPECT_EQ(bar->button(25417)->toolTip(), QStringLiteral("Buchungsjournal"));
  bar->button(25417)->trigger();
  menu->disableItem(25416);
  EXPECT_FALSE(bar->button(25416)->isEnabled());
  // The button follows its disabled menu item, so this trigger adds nothing and the log holds only
  // the journal call.
  bar->button(25416)->trigger();
  EXPECT_EQ(shell.calls, QStringList({"shell journal"}));
  shell.setMenu(nullptr);  // the quit question removes the menu
  EXPECT_TRUE(shell.menuBar()->actions().isEmpty());
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(ShellFixture, AnActiveChildShowsItsOwnMenuAndGetsItsCommandsFirst) {
  auto* child = new ChildWithMenu(&shell);
  auto* own = new gui::Menu(u"testMenu");
  child->setMenu(own);
  child->showWindow();
  shell.mdiArea()->setActiveSubWindow(child->frame());
  // While the child is active, its own menu fills the shell's bar. After endWindow the shell's
  // menu is back.
  EXPECT_EQ(shell.menuBar()->actions(), own->barActions());
  own->trigger(25417);
  own->trigger(25416);
  EXPECT_EQ(child->calls, QStringList({"child journal"}));
  EXPECT_EQ(shell.calls, QStringList({"shell etat"}));
  child->endWindow(false);
  EXPECT_TRUE(shell.childWindows().isEmpty());
  EXPECT_EQ(shell.menuBar()->actions(), menu->barActions());
}

TEST_F(ShellFixture, ClosingChildrenRespectsTheirRefusal) {
  struct Stubborn : gui::FormWindow {
    explicit Stubborn(QWidget* o) : FormWindow(o, u"testForm") {}
    bool queryClose() override { return allow; }
    bool allow = false;
  };
  auto* a = new Stubborn(&shell);
  auto* b = new gui::FormWindow(&shell, u"testForm");
  a->showWindow();
  b->showWindow();
  // The refusing child stays and the other closes, so one child is left and the call reports
  // false.
  EXPECT_FALSE(shell.closeChildren());
  ASSERT_EQ(shell.childWindows().size(), 1);
  a->allow = true;
  EXPECT_TRUE(shell.closeChildren());
}

TEST_F(ShellFixture, StatusBarShowsTheClock) {
  shell.enableStatusBar();
  shell.displayTime();
  // The clock text must parse as hours, minutes and seconds.
  EXPECT_TRUE(QTime::fromString(shell.clockText(), QStringLiteral("HH:mm:ss")).isValid());
}

}  // namespace
}  // namespace vz::test

#include "menu_test.moc"
