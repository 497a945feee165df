#include <gtest/gtest.h>

#include "app/commands.h"
#include "inventory/dtainventar.h"
#include "inventory/invtest.h"
#include "inventory/mendata2.h"
#include "platform/base/uiservice.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/shellwindow.h"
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
  shell.openWindow(window);
  inventory::MenData2* menu = window->menu2();
  const int id = menu->idOf(u"HOTLINE");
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

}  // namespace
}  // namespace vz::test
