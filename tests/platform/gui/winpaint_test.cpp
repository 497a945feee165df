/*
 * Tests the window painter's static helpers and the painter the shell installs. The helpers are
 * checked with fixed sizes: tile positions, a centred or stretched bitmap rectangle, gradient
 * colour components, text rectangles and alignment taken from edge offsets, and a shadow offset
 * that follows the font height. The last test registers an image factory under a name and lets the
 * shell put a painter on its MDI area's viewport. It then grabs the viewport to check the pixels
 * and removes the painter again.
 */
#include <gtest/gtest.h>

#include "guitest.h"

#include <QImage>
#include <QMdiArea>
#include <QPainter>

#include "platform/gui/fonts.h"
#include "platform/gui/images.h"
#include "platform/gui/shellwindow.h"
#include "platform/gui/winpaint.h"

namespace vz::test {
namespace {

using gui::WinPaint;
using gui::WinText;

TEST(WinPaint, TilesFromTheTopLeftUpToAndIncludingTheClientSize) {
  // Tiles start at each multiple of the bitmap size below the client size: 640 < 700 gives a third
  // column and 400 < 450 a third row. The list runs column by column, x outer, as the loops below
  // build it.
  const QList<QPoint> tiles = WinPaint::tilePositions(QSize(700, 450), QSize(320, 200));
  QList<QPoint> expected;
  for (int x : {0, 320, 640})
    for (int y : {0, 200, 400}) expected << QPoint(x, y);
  EXPECT_EQ(tiles, expected);
  EXPECT_TRUE(WinPaint::tilePositions(QSize(700, 450), QSize()).isEmpty()) << "no bitmap: nothing, no endless loop";
}

TEST(WinPaint, CentresABitmapOrStretchesItOverASmallerArea) {
  // Centring: (700 − 320) / 2 = 190 and (450 − 200) / 2 = 125. When the area is narrower than the
  // bitmap (300 < 320), the whole area becomes the target.
  EXPECT_EQ(WinPaint::centredTarget(QRect(0, 0, 700, 450), QSize(320, 200)), QRect(190, 125, 320, 200));
  EXPECT_EQ(WinPaint::centredTarget(QRect(0, 0, 300, 450), QSize(320, 200)), QRect(0, 0, 300, 450));
}

TEST(WinPaint, GradientComponentsFallOrRiseWithTheirParameter) {
  // With a height of 101, a positive parameter starts near twice its value at the top and falls to
  // 0 at the bottom, while a negative one rises from near 0 to twice its magnitude at the bottom.
  const int h = 101;
  EXPECT_EQ(WinPaint::gradientComponent(128, 1, h), 253);  // nearly white at the top
  EXPECT_EQ(WinPaint::gradientComponent(128, h, h), 0);    // black at the bottom
  EXPECT_EQ(WinPaint::gradientComponent(-100, 1, h), 1);
  EXPECT_EQ(WinPaint::gradientComponent(-100, h, h), 200);
  EXPECT_EQ(WinPaint::gradientComponent(-128, h, h), 0) << "256 keeps its low byte";
  EXPECT_EQ(WinPaint::gradientComponent(300, 50, h), 300 & 0xFF);
}

TEST(WinText, PlacesItsRectangleFromTheClientEdges) {
  const QRect client(0, 0, 700, 450);
  WinText centred(QStringLiteral("VU-ZIRE"));
  // Without a rectangle the text fills the client area and is centred both ways.
  EXPECT_EQ(centred.textRect(client), client);
  EXPECT_EQ(centred.alignment(), Qt::AlignHCenter | Qt::AlignVCenter);

  WinText notice(QStringLiteral("©"), QFont(), {}, {}, gui::WinRect{0, 0, -10, -10},
                 gui::dt::Right | gui::dt::Bottom | gui::dt::SingleLine);  // format 42
  // Negative right and bottom edges count back from the client's edges: 700 − 10 = 690 and 450 −
  // 10 = 440.
  EXPECT_EQ(notice.textRect(client), QRect(0, 0, 690, 440));
  EXPECT_EQ(notice.alignment(), Qt::AlignRight | Qt::AlignBottom);

  WinText fromRight(QStringLiteral("x"), QFont(), {}, {}, gui::WinRect{-200, 10, 0, 50});
  // A negative left edge counts from the right, 700 − 200 = 500, and a right edge of 0 is the
  // client's right edge, so the width is 200; the height is 50 − 10 = 40. With empty font and
  // colour arguments the text gets a bold font and this colour.
  EXPECT_EQ(fromRight.textRect(client), QRect(500, 10, 200, 40));
  EXPECT_TRUE(fromRight.oFont.bold());
  EXPECT_EQ(fromRight.oColor, QColor(168, 204, 248));
}

TEST(WinText, TheShadowMovesWithTheFontHeight) {
  QFont big;
  big.setPixelSize(40);
  QFont small;
  small.setPixelSize(30);
  EXPECT_EQ(WinText(QStringLiteral("x"), big).shadowOffset(), 2);
  EXPECT_EQ(WinText(QStringLiteral("x"), small).shadowOffset(), 1);
}

// The shell's painter takes over its MDI area: a tiled bitmap under the texts; removing it gives
// the area its own background back.
TEST(WinPaint, SetPaintPaintsTheShellsAreaUntilRemoved) {
  gui::registerImage(QStringLiteral("testTile"), [] {
    QPixmap p(20, 20);
    p.fill(QColor(10, 100, 200));
    return p;
  });
  gui::ShellWindow shell;
  shell.resize(400, 300);
  shell.show();
  WinPaint* paint = shell.setPaint(WinPaint::kTiled, QStringLiteral("testTile"), QStringLiteral("VU-ZIRE"));
  ASSERT_TRUE(paint);
  EXPECT_EQ(shell.oWinPaint(), paint);
  // The painter draws on the MDI area's viewport, not on the shell window itself.
  EXPECT_EQ(paint->hwnd(), shell.mdiArea()->viewport());
  ASSERT_EQ(paint->aTexts.size(), 1);
  EXPECT_EQ(paint->aTexts[0].oFont.pointSize(), 40);

  // A second call changes the painter in place and keeps the texts when none are given.
  EXPECT_EQ(shell.setPaint(WinPaint::kTiled, QStringLiteral("testTile")), paint);
  EXPECT_EQ(paint->aTexts.size(), 1);

  QImage shot = shell.mdiArea()->viewport()->grab().toImage();
  // The 20 × 20 tile starts at the top left, so pixel (3, 3) lies inside the first tile.
  EXPECT_EQ(shot.pixelColor(3, 3), QColor(10, 100, 200));

  EXPECT_EQ(shell.setPaint(std::nullopt), nullptr);
  EXPECT_EQ(shell.oWinPaint(), nullptr);
  shot = shell.mdiArea()->viewport()->grab().toImage();
  // Once the painter is removed, the viewport paints its own background again, so the tile colour
  // is gone.
  EXPECT_NE(shot.pixelColor(3, 3), QColor(10, 100, 200));
}

}  // namespace
}  // namespace vz::test
