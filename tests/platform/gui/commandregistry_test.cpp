/*
 * Tests gui::CommandRegistry, which maps command names, compared without regard to case, either to
 * a function taking the shell window or to an opener naming a window class. A name's state is
 * Unknown, Ready, or Planned while an opener's window class is not registered in
 * gui::WindowClasses. run calls the function or creates the window with the shell as owner, and
 * returns false for names that are not Ready.
 */
#include <gtest/gtest.h>

#include "guitest.h"

#include "platform/gui/commandregistry.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/shellwindow.h"

namespace vz::test {
namespace {

using State = gui::CommandRegistry::State;

class CountingShell : public gui::ShellWindow {
 public:
  // Counts calls to count1, so a test can see whether a member command actually ran on this shell.
  int count = 0;
  void count1() { ++count; }
};

TEST(CommandRegistry, NamesAreUnknownPlannedOrReadyInAnyCase) {
  gui::CommandRegistry r;
  r.add(QStringLiteral("Info"), [](gui::ShellWindow&) {});
  r.addOpener(QStringLiteral("SETUP"), QStringLiteral("testRegistrySetup"));
  const struct {
    const char* name;
    State state;
  } rows[] = {{"INFO", State::Ready},
              {"info", State::Ready},
              {"SETUP", State::Planned},
              {"INFOS", State::Unknown},
              {"", State::Unknown}};
  for (const auto& row : rows) EXPECT_EQ(r.state(QString::fromLatin1(row.name)), row.state) << row.name;

  // Registered as TESTREGISTRYSETUP while the opener names testRegistrySetup; the two match in any
  // case, so SETUP turns Ready, and Planned again once the class is removed.
  gui::WindowClasses::add(QStringLiteral("TESTREGISTRYSETUP"), [](QWidget* o) { return new gui::FormWindow(o); });
  EXPECT_EQ(r.state(u"setup"), State::Ready) << "an opener follows its window class";
  gui::WindowClasses::remove(QStringLiteral("TESTREGISTRYSETUP"));
  EXPECT_EQ(r.state(u"setup"), State::Planned);

  // Adding an empty function under an existing name removes the name, so names() lists only SETUP.
  r.add(QStringLiteral("INFO"), {});  // no function: gone
  EXPECT_EQ(r.state(u"INFO"), State::Unknown);
  EXPECT_EQ(r.names(), QStringList({"SETUP"}));
}

TEST(CommandRegistry, RunsCommandsAndOpenersWithTheShellAndNothingElse) {
  gui::CommandRegistry r;
  CountingShell shell;
  // A member function of a ShellWindow subclass, which the registry calls only when the shell
  // passed to run is a CountingShell.
  r.add(QStringLiteral("ZAEHLEN"), &CountingShell::count1);
  r.addOpener(QStringLiteral("SPAETER"), QStringLiteral("testRegistryNowhere"));
  QWidget* shown = nullptr;
  r.addOpener(QStringLiteral("FORM"), QStringLiteral("testRegistryForm"),
              [&shown](gui::ShellWindow&, QWidget* w) { shown = w; });
  gui::WindowClasses::add(QStringLiteral("testRegistryForm"), [](QWidget* o) { return new gui::FormWindow(o); });

  EXPECT_TRUE(r.run(u"zaehlen", shell));
  EXPECT_EQ(shell.count, 1);
  // This opener's window class was never registered, so the command stays Planned and run returns
  // false.
  EXPECT_FALSE(r.run(u"SPAETER", shell));
  EXPECT_FALSE(r.run(u"NIRGENDS", shell));
  EXPECT_TRUE(r.run(u"FORM", shell));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(gui::ShellWindow::of(shown), &shell) << "the shell owns the new window";
  gui::WindowClasses::remove(QStringLiteral("testRegistryForm"));

  // A method of another shell class is not called on this one.
  gui::ShellWindow plain;
  // run still reports true for a plain shell, but count1 is not called, so the count stays at 1.
  EXPECT_TRUE(r.run(u"ZAEHLEN", plain));
  EXPECT_EQ(shell.count, 1);
}

}  // namespace
}  // namespace vz::test
