// The pictures of the field buttons and the calculator, drawn by code.
#include <QPainter>
#include <QPainterPath>
#include <mutex>

#include "controls/wmbitmapbutton.h"
#include "platform/gui/images.h"

namespace vz {

namespace {

// A transparent pixmap of the given size, so every pixel a picture leaves unpainted shows the
// button beneath it.
QPixmap canvas(int w, int h) {
  QPixmap p(w, h);
  p.fill(Qt::transparent);
  return p;
}

// A sheet of a tear-off calendar: a red band with two rings and a grid of days.
QPixmap calendarPicture(bool down) {
  QPixmap pm = canvas(26, 21);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The pressed picture is the same drawing moved one pixel right and down, so the button looks
  // pushed in.
  const int o = down ? 1 : 0;
  const QRect sheet(6 + o, 2 + o, 14, 15);
  p.fillRect(sheet, Qt::white);
  p.fillRect(QRect(sheet.left(), sheet.top(), sheet.width(), 4), QColor(200, 30, 30));
  p.setPen(QColor(60, 60, 60));
  p.drawRect(sheet.adjusted(0, 0, -1, -1));
  p.setPen(QColor(40, 40, 40));
  // The two rings are short vertical strokes 3 pixels in from each side of the sheet. Each runs
  // from 2 pixels above the sheet down into the red band.
  p.drawLine(sheet.left() + 3, sheet.top() - 2, sheet.left() + 3, sheet.top() + 1);
  p.drawLine(sheet.right() - 3, sheet.top() - 2, sheet.right() - 3, sheet.top() + 1);
  p.setPen(QColor(90, 90, 90));
  // Day dots are 2x2 squares on a 3-pixel pitch, 3 rows by 4 columns, starting 6 pixels below the
  // sheet top so they sit under the 4-pixel band.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      p.fillRect(sheet.left() + 2 + col * 3, sheet.top() + 6 + row * 3, 2, 2, QColor(90, 90, 90));
  // The dot in the middle row and third column is painted over in red to mark one day.
  p.fillRect(sheet.left() + 2 + 2 * 3, sheet.top() + 6 + 3, 2, 2, QColor(200, 30, 30));
  return pm;
}

// A pocket calculator: a display and three rows of keys.
QPixmap calculatorPicture(int w, int h, bool down) {
  QPixmap pm = canvas(w, h);
  QPainter p(&pm);
  // Body width is the smaller of the canvas width less 4 and three quarters of the height plus 2.
  // For example, 30x20 gives min(26, 17) = 17, and 32x32 gives min(28, 26) = 26.
  const int bodyW = qMin(w - 4, h * 3 / 4 + 2);
  const int bodyH = h - 4;
  const int o = down ? 1 : 0;
  // The body is centred horizontally, with (30 - 17) / 2 = 6 on the 30x20 canvas.
  const QRect body((w - bodyW) / 2 + o, 2 + o, bodyW, bodyH);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QColor(50, 50, 50));
  p.setBrush(QColor(70, 80, 95));
  // The outline is inset by half a pixel so the antialiased 1-pixel pen falls on pixel centres
  // inside the body.
  p.drawRoundedRect(QRectF(body).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  p.setRenderHint(QPainter::Antialiasing, false);
  // For the 30x20 picture the margin is max(2, 17 / 8) = 2, the display is 13 pixels wide and
  // max(3, 16 / 4) = 4 high, and starts at y = 4.
  const int margin = qMax(2, bodyW / 8);
  const QRect display(body.left() + margin, body.top() + margin, body.width() - 2 * margin, qMax(3, bodyH / 4));
  p.fillRect(display, QColor(190, 220, 190));
  // QRect::bottom() is top + height - 1, so on 30x20 the display ends at y = 7 and the keys start
  // at y = 9.
  const int keysTop = display.bottom() + 2;
  const int rows = 3, cols = 3;
  // Keys leave a 1-pixel gap between them. On 30x20, kw = (17 - 4 - 2) / 3 = 3 and kh = max(2, (17
  // - 2 - 9 - 2) / 3) = 2, which puts the key rows at y = 9, 12 and 15.
  const int kw = (body.width() - 2 * margin - (cols - 1)) / cols;
  const int kh = qMax(2, (body.bottom() - margin - keysTop - (rows - 1)) / rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // The last column of keys is drawn orange and the others light grey.
      const QColor key = c == cols - 1 ? QColor(240, 150, 60) : QColor(235, 235, 235);
      p.fillRect(body.left() + margin + c * (kw + 1), keysTop + r * (kh + 1), kw, kh, key);
    }
  return pm;
}

// A folder drawn as a back piece with a tab on its upper left, then a lighter front flap on top of
// it.
QPixmap folderPicture(bool down) {
  QPixmap pm = canvas(22, 21);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  const qreal o = down ? 1 : 0;
  QPainterPath back;
  back.moveTo(3 + o, 5 + o);
  back.lineTo(8 + o, 5 + o);
  back.lineTo(10 + o, 7 + o);
  back.lineTo(18 + o, 7 + o);
  back.lineTo(18 + o, 16 + o);
  back.lineTo(3 + o, 16 + o);
  back.closeSubpath();
  p.setPen(QColor(150, 110, 20));
  p.setBrush(QColor(230, 180, 60));
  p.drawPath(back);
  QPainterPath front;
  // The front flap shares the back's bottom edge and leans right, so its top edge reaches 2.5
  // pixels past the back's right side.
  front.moveTo(3 + o, 16 + o);
  front.lineTo(5.5 + o, 9.5 + o);
  front.lineTo(20.5 + o, 9.5 + o);
  front.lineTo(18 + o, 16 + o);
  front.closeSubpath();
  p.setBrush(QColor(250, 210, 90));
  p.drawPath(front);
  return pm;
}

QPixmap magnifierPicture(bool down) {
  QPixmap pm = canvas(22, 21);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  const qreal o = down ? 1 : 0;
  // The handle is drawn first so the filled lens covers its inner end.
  p.setPen(QPen(QColor(90, 60, 30), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(12.5 + o, 12.5 + o), QPointF(17.5 + o, 17.5 + o));
  p.setPen(QPen(QColor(40, 40, 40), 1.6));
  p.setBrush(QColor(200, 230, 250));
  p.drawEllipse(QPointF(9 + o, 9 + o), 5.2, 5.2);
  return pm;
}

}  // namespace

// The guard makes the whole set register only once per process, however often and from however
// many threads this is called. Each up/down pair uses one drawing function with down false or
// true.
void registerControlImages() {
  static std::once_flag once;
  std::call_once(once, [] {
    gui::registerImage(QStringLiteral("IBM_CALUP"), [] { return calendarPicture(false); });
    gui::registerImage(QStringLiteral("IBM_CALDN"), [] { return calendarPicture(true); });
    gui::registerImage(QStringLiteral("CALCUP"), [] { return calculatorPicture(30, 20, false); });
    gui::registerImage(QStringLiteral("CALCDN"), [] { return calculatorPicture(30, 20, true); });
    gui::registerImage(QStringLiteral("IBM_FOLDUP"), [] { return folderPicture(false); });
    gui::registerImage(QStringLiteral("IBM_FOLDDN"), [] { return folderPicture(true); });
    gui::registerImage(QStringLiteral("IBM_MAGNIFUP"), [] { return magnifierPicture(false); });
    gui::registerImage(QStringLiteral("IBM_MAGNIFDN"), [] { return magnifierPicture(true); });
    gui::registerImage(QStringLiteral("POPUPCALCICO"), [] { return calculatorPicture(32, 32, false); });
  });
}

}  // namespace vz
