/*
 * Checks WindowPlacement, the ten-number record of a window's show state and rectangles, and how
 * windowPlacement and setWindowPlacement read and apply it to MDI children of a ShellWindow. The
 * numbers keep a fixed order: two leading values, the second being showCmd (1 shown normally, 3
 * maximised in these tests), then two positions, then the normal rectangle as left, top, right,
 * bottom with exclusive edges. Placements can be applied before a window shows or after. Pages
 * hosted in another widget have none.
 */
#include <gtest/gtest.h>

#include "guitest.h"

#include <QApplication>

#include "platform/gui/formwindow.h"
#include "platform/gui/placement.h"
#include "platform/gui/shellwindow.h"

namespace vz::test {
namespace {

using gui::WindowPlacement;

TEST(Placement, TenNumbersInTheOrderOfTheWindowsRecord) {
  // The normal rectangle spans 10..410 by 20..320, so normal() gives a 400 by 300 rectangle at 10,
  // 20.
  const WindowPlacement p = WindowPlacement::fromNumbers({0, 3, -1, -1, -4, -4, 10, 20, 410, 320});
  EXPECT_EQ(p.showCmd, 3u);
  EXPECT_EQ(p.maxX, -4);
  EXPECT_EQ(p.normal(), QRect(10, 20, 400, 300));
  EXPECT_EQ(p.numbers(), (std::array<int, 10>{0, 3, -1, -1, -4, -4, 10, 20, 410, 320}));
}

struct PlacementFixture : ::testing::Test {
  void SetUp() override {
    shell.resize(1000, 700);
    shell.show();
  }
  gui::ShellWindow shell;
};

TEST_F(PlacementFixture, AnMdiChildComesBackWhereItWasMaximisedIncluded) {
  auto* first = new gui::FormWindow(&shell, u"testForm");
  first->showWindow();
  first->frame()->setGeometry(30, 40, 420, 300);
  auto saved = gui::windowPlacement(first);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->showCmd, 1u);
  EXPECT_EQ(saved->normal(), QRect(30, 40, 420, 300));
  first->showWindow(gui::FormWindow::ShowState::Maximized);
  saved = gui::windowPlacement(first);
  EXPECT_EQ(saved->showCmd, 3u);
  // While maximised, the record keeps the rectangle the window restores to.
  EXPECT_EQ(saved->normal(), QRect(30, 40, 420, 300));  // the restored rectangle, not the maximised one
  first->endWindow(false);

  // Restored before the window shows (as postInit does), it shows maximised and restores to the rectangle.
  auto* second = new gui::FormWindow(&shell, u"testForm");
  // Applied before showing, the maximised showCmd makes the window show maximised.
  EXPECT_TRUE(gui::setWindowPlacement(second, *saved));
  second->showWindow();
  EXPECT_TRUE(second->frame()->isMaximized());
  second->frame()->showNormal();
  EXPECT_EQ(second->frame()->geometry(), QRect(30, 40, 420, 300));
  // The 420 by 300 rectangle at 30, 40 gives right 450 and bottom 340. Shown normally, showCmd is
  // 1 and both positions read -1.
  EXPECT_EQ(gui::windowPlacement(second)->numbers(), (std::array<int, 10>{0, 1, -1, -1, -1, -1, 30, 40, 450, 340}));
}

TEST_F(PlacementFixture, AShownStateAskedForWinsOverTheRestoredOne) {
  auto* w = new gui::FormWindow(&shell, u"testForm");
  WindowPlacement p;
  p.setNormal(QRect(10, 10, 300, 200));
  p.showCmd = 1;
  gui::setWindowPlacement(w, p);
  // The requested state overrides the restored showCmd of 1.
  w->showWindow(gui::FormWindow::ShowState::Maximized);
  EXPECT_TRUE(w->frame()->isMaximized());
}

TEST_F(PlacementFixture, AWindowOutsideTheAreaIsMovedBackIntoView) {
  auto* w = new gui::FormWindow(&shell, u"testForm");
  w->showWindow();
  WindowPlacement p;
  p.setNormal(QRect(5000, -3000, 300, 200));
  EXPECT_TRUE(gui::setWindowPlacement(w, p));
  // Only the position is corrected; the size of the far-off rectangle is kept.
  EXPECT_TRUE(w->frame()->geometry().intersects(shell.mdiArea()->viewport()->rect()));
  EXPECT_EQ(w->frame()->size(), QSize(300, 200));
}

TEST_F(PlacementFixture, PagesHaveNoPlacement) {
  QWidget host;
  gui::FormWindow page(&host, u"testPage");
  // A testPage form inside a plain widget gets no placement, and applying one fails, while the
  // shell itself has one.
  EXPECT_FALSE(gui::windowPlacement(&page));
  EXPECT_FALSE(gui::setWindowPlacement(&page, WindowPlacement{}));
  EXPECT_TRUE(gui::windowPlacement(&shell));
}

}  // namespace
}  // namespace vz::test
