// The picture strip "myRibbon": 38 pictures of 16 × 16 side by side, counted from 1, for the main
// menu's toolbar and items. The pictures the menu uses are drawn as what they stand for; the
// others are a plain sheet.
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include "platform/gui/images.h"

namespace vz::resources {
namespace {

// The strip is 38 × 16 = 608 pixels wide and one picture high.
constexpr int kCount = 38;
constexpr int kSize = 16;

// The plain page used for every picture that has no drawing of its own. The half-pixel offsets put
// each 1-pixel line on pixel centres, so antialiasing keeps it sharp. The border uses the ink
// darkened by the factor 160.
void sheet(QPainter& p, const QColor& ink) {
  p.setPen(QPen(ink.darker(160), 1));
  p.setBrush(QColor(250, 250, 250));
  p.drawRect(QRectF(3.5, 1.5, 9, 13));
  p.setPen(QPen(ink, 1));
  // Steps of 3 while y ≤ 11 give three rules, at 5.5, 8.5 and 11.5.
  for (int y = 5; y <= 11; y += 3) p.drawLine(QPointF(5.5, y + 0.5), QPointF(10.5, y + 0.5));
}

// A gold coin 13 wide. Its glyph is centred over the whole 16 × 16 cell, which centres it on the
// disc at (8, 8).
void euro(QPainter& p) {
  p.setPen(QPen(QColor(150, 105, 10), 1));
  p.setBrush(QColor(242, 190, 50));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(110, 70, 0));
  p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("€"));
}

// The inner page's rules fall at y 5, 7 and 9, since 11 already exceeds 10.
void journal(QPainter& p) {
  p.setPen(QPen(QColor(30, 60, 120), 1));
  p.setBrush(QColor(60, 110, 190));
  p.drawRect(QRectF(2.5, 1.5, 11, 13));
  p.setBrush(QColor(250, 250, 245));
  p.drawRect(QRectF(5.5, 3.5, 7, 9));
  p.setPen(QPen(QColor(120, 120, 120), 1));
  for (int y = 5; y <= 10; y += 2) p.drawLine(QPointF(6.5, y + 0.5), QPointF(11.5, y + 0.5));
}

// A box in three faces that share the edge from (8, 8) to (8, 15). They are filled from light to
// dark: top, then front, then side.
void inventar(QPainter& p) {
  QPainterPath top, front, side;
  top.moveTo(2, 5);
  top.lineTo(8, 2);
  top.lineTo(14, 5);
  top.lineTo(8, 8);
  top.closeSubpath();
  front.moveTo(2, 5);
  front.lineTo(8, 8);
  front.lineTo(8, 15);
  front.lineTo(2, 12);
  front.closeSubpath();
  side.moveTo(8, 8);
  side.lineTo(14, 5);
  side.lineTo(14, 12);
  side.lineTo(8, 15);
  side.closeSubpath();
  p.setPen(QPen(QColor(100, 60, 20), 0.8));
  p.setBrush(QColor(222, 170, 100));
  p.drawPath(top);
  p.setBrush(QColor(196, 138, 70));
  p.drawPath(front);
  p.setBrush(QColor(170, 112, 50));
  p.drawPath(side);
}

// Sixteen points π/8 apart alternate between radius 7.2 and 5.4, which gives eight teeth. The
// circle of radius 2.2 is added to the same path, and the odd-even fill turns it into a hole.
void einstellungen(QPainter& p) {
  QPainterPath gear;
  const QPointF c(8, 8);
  for (int i = 0; i < 16; ++i) {
    const qreal a = i * M_PI / 8;
    const qreal r = (i % 2 == 0) ? 7.2 : 5.4;
    const QPointF pt = c + QPointF(r * qCos(a), r * qSin(a));
    if (i == 0)
      gear.moveTo(pt);
    else
      gear.lineTo(pt);
  }
  gear.closeSubpath();
  gear.addEllipse(c, 2.2, 2.2);
  gear.setFillRule(Qt::OddEvenFill);
  p.setPen(QPen(QColor(60, 60, 70), 0.8));
  p.setBrush(QColor(150, 155, 165));
  p.drawPath(gear);
}

// Qt arc angles count in sixteenths of a degree. The green arc runs from 30° to 180°, ending at
// the left point (3, 8), where its triangle points down. The blue arc runs from 210° to 360°,
// ending at (13, 8), where its triangle points up.
void reorganisieren(QPainter& p) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(30, 140, 60), 2, Qt::SolidLine, Qt::FlatCap));
  p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 150 * 16);
  p.setPen(QPen(QColor(30, 100, 180), 2, Qt::SolidLine, Qt::FlatCap));
  p.drawArc(QRectF(3, 3, 10, 10), 210 * 16, 150 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 140, 60));
  p.drawPolygon(QPolygonF({QPointF(0.5, 8), QPointF(5.5, 8), QPointF(3, 11)}));
  p.setBrush(QColor(30, 100, 180));
  p.drawPolygon(QPolygonF({QPointF(10.5, 8), QPointF(15.5, 8), QPointF(13, 5)}));
}

// A globe with a half-transparent meridian and equator, plus a green triangle pointing down at the
// lower right.
void update(QPainter& p) {
  p.setPen(QPen(QColor(20, 80, 150), 1));
  p.setBrush(QColor(110, 170, 230));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(20, 80, 150, 160), 0.8));
  p.drawEllipse(QRectF(5, 1.5, 6, 13));
  p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 150, 60));
  p.drawPolygon(QPolygonF({QPointF(9, 8), QPointF(15.5, 8), QPointF(12.25, 15.5)}));
}

void hilfe(QPainter& p) {
  p.setPen(QPen(QColor(20, 70, 150), 1));
  p.setBrush(QColor(50, 120, 210));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
}

// An arc starting at 120° with a span of 300° ends at 60°. This leaves a 60° gap centred on the
// top, which the line from y 3.5 to the centre fills.
void beenden(QPainter& p) {
  p.setPen(QPen(QColor(140, 20, 20), 1));
  p.setBrush(QColor(210, 50, 45));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(4.5, 4.5, 7, 7), 120 * 16, 300 * 16);
  p.drawLine(QPointF(8, 3.5), QPointF(8, 8));
}

// Picture numbers count from 1, matching the loop in drawRibbon. The eight listed numbers get
// their own drawing, and the other 30 fall to the grey-blue sheet.
void draw(QPainter& p, int picture) {
  switch (picture) {
    case 9:
      return inventar(p);
    case 10:
      return reorganisieren(p);
    case 11:
      return update(p);
    case 12:
      return einstellungen(p);
    case 29:
      return beenden(p);
    case 30:
      return journal(p);
    case 32:
      return hilfe(p);
    case 33:
      return euro(p);
    default:
      return sheet(p, QColor(140, 150, 170));
  }
}

// Each cell is drawn in its own state: translate to (n − 1) × 16, for example 128 for picture 9,
// and clip to 16 × 16 so nothing spills into a neighbour. restore then drops the transform, clip,
// pen, brush and font before the next picture.
QPixmap drawRibbon() {
  QPixmap strip(kCount * kSize, kSize);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  for (int n = 1; n <= kCount; ++n) {
    p.save();
    p.translate((n - 1) * kSize, 0);
    p.setClipRect(0, 0, kSize, kSize);
    draw(p, n);
    p.restore();
  }
  return strip;
}

// A constant object whose constructor runs at static initialisation. It hands the drawing
// function, not a finished pixmap, to registerImage under "myRibbon".
struct RegisterRibbon {
  RegisterRibbon() { gui::registerImage(QStringLiteral("myRibbon"), drawRibbon); }
} const kRegisterRibbon;

}  // namespace
}  // namespace vz::resources
