// The splash picture "Splash_bmp": 440 × 100, drawn at twice the resolution so that it stays
// sharp when the dialog scales it to its size.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/gui/images.h"

namespace vz::resources {
namespace {

// Paints the splash picture, later registered under "Splash_bmp", into one pixmap.
QPixmap drawSplash() {
  constexpr int kScale = 2;
  QPixmap pixmap(440 * kScale, 100 * kScale);
  // The pixmap holds 880 × 200 real pixels, but painting uses 440 × 100 logical units, so every
  // coordinate below is logical.
  pixmap.setDevicePixelRatio(kScale);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 440, 100);
  sky.setColorAt(0.0, QColor(16, 52, 110));
  sky.setColorAt(0.6, QColor(28, 96, 160));
  sky.setColorAt(1.0, QColor(46, 140, 170));
  // Covers every pixel, since the pixmap is never filled before this. The gradient runs
  // diagonally, corner to corner.
  p.fillRect(QRectF(0, 0, 440, 100), sky);

  // Soft arcs in the background.
  p.setPen(QPen(QColor(255, 255, 255, 28), 14));
  // Both circles are centred partly outside the picture, so only faint arcs show at the corners.
  p.drawEllipse(QPointF(400, 120), 110, 110);
  p.setPen(QPen(QColor(255, 255, 255, 18), 8));
  p.drawEllipse(QPointF(-20, -40), 120, 120);

  // An open ledger.
  p.setPen(QPen(QColor(20, 40, 70), 1.2));
  // Both pages share the spine from (52, 28) to (52, 78), and their outer edges curve through
  // cubicTo.
  QPainterPath left, right;
  left.moveTo(52, 28);
  left.cubicTo(42, 22, 28, 22, 18, 26);
  left.lineTo(18, 76);
  left.cubicTo(28, 72, 42, 72, 52, 78);
  left.closeSubpath();
  right.moveTo(52, 28);
  right.cubicTo(62, 22, 76, 22, 86, 26);
  right.lineTo(86, 76);
  right.cubicTo(76, 72, 62, 72, 52, 78);
  right.closeSubpath();
  p.setBrush(QColor(250, 248, 240));
  p.drawPath(left);
  p.drawPath(right);
  p.setPen(QPen(QColor(120, 140, 170), 1));
  // Five pairs of rules at y 36 to 68, each line sloping 1 unit down toward the spine.
  for (int i = 0; i < 5; ++i) {
    const qreal y = 36 + i * 8;
    p.drawLine(QPointF(24, y), QPointF(47, y + 1));
    p.drawLine(QPointF(57, y + 1), QPointF(80, y));
  }
  // A coin on the ledger.
  p.setPen(QPen(QColor(150, 105, 10), 1.5));
  p.setBrush(QColor(242, 190, 50));
  // The coin, centred at (84, 70) with radius 15, overlaps the right page's corner at x 86. The
  // glyph box from 69 to 99 and 55 to 85 centres on it.
  p.drawEllipse(QPointF(84, 70), 15, 15);
  QFont coin(QStringLiteral("DejaVu Sans"));
  coin.setPixelSize(18);
  coin.setBold(true);
  p.setFont(coin);
  p.setPen(QColor(120, 80, 0));
  p.drawText(QRectF(69, 55, 30, 30), Qt::AlignCenter, QStringLiteral("€"));

  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(44);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(0, 0, 0, 70));
  p.drawText(QRectF(122, 14, 310, 52), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VU-ZIRE"));
  p.setPen(Qt::white);
  p.drawText(QRectF(120, 12, 310, 52), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VU-ZIRE"));

  QFont sub(QStringLiteral("DejaVu Sans"));
  sub.setPixelSize(15);
  p.setFont(sub);
  p.setPen(QColor(210, 230, 250));
  p.drawText(QRectF(122, 62, 310, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Etat  ·  Inventar"));
  return pixmap;
}

// Registers the function under the name the SplashScreen template gives its picture control.
struct RegisterSplash {
  RegisterSplash() { gui::registerImage(QStringLiteral("Splash_bmp"), drawSplash); }
} const kRegisterSplash;

}  // namespace
}  // namespace vz::resources
