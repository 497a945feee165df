/*
 * Checks the help menu of the inventory window on the school's test data, with every command
 * registered. Each item is triggered by its menu id and must open the expected dialog or help
 * page, with the expected owner and no message. A DialogRunnerGuard lambda stands in for the modal
 * run: it records the dialog's class, its caption or version text and its parent, then returns 0
 * at once so nothing blocks the test.
 */
#include <gtest/gtest.h>

#include "app/commands.h"
#include "inventory/dtainventar.h"
#include "platform/gui/control.h"
#include "inventory/invtest.h"
#include "inventory/mendata2.h"
#include "platform/base/uiservice.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/dialogwindow.h"
#include "core/globalstore.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/shellwindow.h"
#include "shell/winshell.h"
#include "users/hotline.h"

namespace vz::test {
namespace {

class InventoryMenu : public SchoolData {
 protected:
  void SetUp() override {
    SchoolData::SetUp();
    registerCommands(gui::commands());
  }
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
};

// "&Hilfe" → "&Hotline" of the inventory window opens the support-contact dialog, owned by the
// inventory window.
TEST_F(InventoryMenu, HotlineOpensTheContactDialogOwnedByTheInventoryWindow) {
  gui::ShellWindow shell;
  auto* window = new inventory::DtaInventar(&shell);
  // The window was created with the shell as its parent, so the shell deletes it.
  shell.openWindow(window);
  inventory::MenData2* menu = window->menu2();
  const int id = menu->idOf(u"HOTLINE");
  // Pinning the id makes a renumbered or lost menu item fail here, before it is triggered.
  ASSERT_EQ(id, 21469);
  ASSERT_TRUE(menu->isItemEnabled(id));

  QString opened;
  QWidget* owner = nullptr;
  const gui::DialogRunnerGuard runner([&](gui::DialogWindow& d) {
    opened = QString::fromLatin1(d.metaObject()->className());
    owner = d.parentWidget();
    if (auto* h = qobject_cast<Hotline*>(&d)) opened += " " + h->caption();
    return 0;
  });
  EXPECT_TRUE(menu->trigger(id));
  EXPECT_EQ(opened, "vz::Hotline Hotline-Info");
  EXPECT_EQ(owner, window);
  EXPECT_TRUE(ui.messages().empty());
}

// "&Hilfe" → "&Inhalt" and "&Über" of the inventory window run the main window's commands: the
// program's help at its contents page and the about dialog with the program's version.
TEST_F(InventoryMenu, ContentsAndAboutShowTheProgramsHelpAndAboutDialog) {
  // The about dialog shows this global, so the expected text is "Version 4.1.006".
  setGlobal(Symbol(QStringLiteral("QXVERSION")), QStringLiteral("4.1.006"));
  // WinShell is used here because it supplies the help display that the contents item shows its
  // page in.
  WinShell shell;
  auto* window = new inventory::DtaInventar(&shell);
  shell.openWindow(window);
  inventory::MenData2* menu = window->menu2();
  const int contents = menu->idOf(u"HELPINDEX");
  const int about = menu->idOf(u"HELPABOUTDIALOG");
  ASSERT_EQ(contents, 21466);
  ASSERT_EQ(about, 21468);
  ASSERT_TRUE(menu->isItemEnabled(contents));
  ASSERT_TRUE(menu->isItemEnabled(about));

  ASSERT_NE(shell.helpDisplay(), nullptr);
  EXPECT_TRUE(menu->trigger(contents));
  EXPECT_TRUE(shell.helpDisplay()->shownPage().toString().endsWith(QStringLiteral("/index.html")))
      << shell.helpDisplay()->shownPage().toString().toStdString();
  shell.helpDisplay()->close();

  QString opened;
  QWidget* owner = nullptr;
  const gui::DialogRunnerGuard runner([&](gui::DialogWindow& d) {
    opened = QString::fromLatin1(d.metaObject()->className()) + " " + d.control(u"FTVERSION")->text();
    owner = d.parentWidget();
    return 0;
  });
  EXPECT_TRUE(menu->trigger(about));
  EXPECT_EQ(opened, "vz::WdlgAbout Version 4.1.006");
  // The about dialog belongs to the shell, unlike the hotline dialog, which belongs to the
  // inventory window.
  EXPECT_EQ(owner, &shell);
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace vz::test
