// The program's pictures, drawn by code: the program icon "AppIcon1" and the background tile
// "Water" of the main window.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <numbers>

#include "platform/gui/images.h"

namespace vz::resources {
namespace {

QPen pen(const QColor& c, qreal width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

QImage appIcon() {
  QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 32);
  g.setColorAt(0, QColor(70, 130, 220));
  g.setColorAt(1, QColor(20, 50, 130));
  p.setPen(pen(QColor(15, 35, 90), 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 5, 5);
  // An open ledger with a euro sign on its right page.
  p.setPen(pen(QColor(60, 60, 70), 1));
  p.setBrush(QColor(250, 250, 245));
  p.drawRect(QRectF(5.5, 8.5, 10, 16));
  p.drawRect(QRectF(16.5, 8.5, 10, 16));
  p.setPen(pen(QColor(150, 150, 160), 1));
  for (int y = 12; y <= 21; y += 3) p.drawLine(QPointF(7.5, y + 0.5), QPointF(13.5, y + 0.5));
  const QColor green(20, 140, 40);
  p.setPen(pen(green, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(18.5, 12, 7, 9), 50 * 16, 260 * 16);
  p.setPen(pen(green, 1.1));
  p.drawLine(QPointF(17.5, 15.5), QPointF(22.5, 15.5));
  p.drawLine(QPointF(17.5, 17.5), QPointF(22.5, 17.5));
  return img;
}

// A seamless water tile: every wave has a whole number of periods across and down the tile.
QImage water() {
  constexpr int w = 320, h = 200;
  QImage img(w, h, QImage::Format_RGB32);
  const double tau = 2 * std::numbers::pi;
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double u = double(x) / w, v = double(y) / h;
      const double wave = 0.45 * std::sin(tau * (2 * u + 3 * v)) + 0.30 * std::sin(tau * (5 * u - 2 * v) + 1.3) +
                          0.20 * std::sin(tau * (3 * u + 7 * v) + 0.4) + 0.12 * std::sin(tau * (11 * u + 4 * v) + 2.1);
      const double light = 0.5 + 0.5 * wave / 1.07;  // 0 … 1
      const double glint = 0.6 * std::pow(std::max(0.0, wave - 0.7) / 0.37, 3.0);
      const int r = int(18 + 24 * light + 45 * glint);
      const int g = int(62 + 46 * light + 50 * glint);
      const int b = int(112 + 58 * light + 45 * glint);
      line[x] = qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
    }
  }
  return img;
}

struct Pictures {
  Pictures() {
    gui::registerImage(QStringLiteral("AppIcon1"), [] { return QPixmap::fromImage(appIcon()); });
    gui::registerImage(QStringLiteral("Water"), [] { return QPixmap::fromImage(water()); });
  }
};
const Pictures pictures;

}  // namespace
}  // namespace vz::resources
