#include <gtest/gtest.h>

#include <QSet>

#include "app/commands.h"
#include "shell/menshell_def.h"
#include "platform/base/uiservice.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/control.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/window.h"

namespace vz {
namespace {

using State = gui::CommandRegistry::State;

class Commands : public ::testing::Test {
 protected:
  void SetUp() override { registerCommands(gui::commands()); }
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
};

// A misspelt command in the menu or a lost registration leaves the item resolving to nothing or
// greyed: every item, toolbar button and accelerator must reach a command that is ready.
TEST_F(Commands, EveryMenuItemToolbarButtonAndAcceleratorResolves) {
  QSet<int> ids;
  for (const MenShellEntry& e : menShellEntries())
    if (e.kind == MenuEntryKind::Item) ids << e.id;
  for (const MenShellToolButton& b : menShellToolBar())
    if (b.id) {
      EXPECT_TRUE(ids.contains(b.id)) << "toolbar button on no menu item: " << b.id;
    }
  for (const MenShellAccelerator& a : menShellAccelerators())
    EXPECT_TRUE(ids.contains(a.id)) << "accelerator on no menu item: " << a.id;

  for (int id : ids) {
    const MenShellEntry* e = menShellEntry(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(gui::commands().state(e->event), State::Ready)
        << "menu item " << id << " names the command " << e->event.toStdString() << ", which nothing registers";
  }
}

// Every template of the program is built with its window class, and every push button of it
// reaches a method of that window (or of the window a page sits in); a button whose work is not
// built yet is disabled once the window is ready.
TEST_F(Commands, EveryTemplateBuildsWithItsClassAndEachButtonReachesAMethod) {
  QWidget owner;
  int checked = 0;
  for (const gui::DialogTemplate* t : gui::allTemplates()) {
    const QString name = QString::fromLatin1(t->name);
    SCOPED_TRACE(t->name);
    const gui::WindowFactory create = gui::commands().window(name);
    ASSERT_TRUE(create) << "template without a registered window class";
    QWidget* w = create(&owner);
    gui::Window* window = gui::Window::of(w);
    ASSERT_NE(window, nullptr);
    window->ensurePostInit();
    for (const gui::ControlTemplate& c : t->controls)
      if (c.kind == gui::ControlKind::PushButton) {
        const QString button = QString::fromLatin1(c.name);
        const gui::Control* control = window->control(button);
        ASSERT_NE(control, nullptr) << "button " << c.name;
        if (!control->asWidget()->isEnabled()) continue;
        EXPECT_NE(window->buttonHandler(button), nullptr) << "button " << c.name;
        ++checked;
      }
    delete w;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace vz
