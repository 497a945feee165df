// The program's pictures, drawn by code: the program icon "AppIcon1", the picture strip
// "myRibbon" of the toolbar and the menu, and the background tile "Water" of the main window.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "platform/gui/images.h"

namespace vz::resources {
namespace {

constexpr int kCell = 16;
constexpr int kPictures = 38;

QPen pen(const QColor& c, qreal width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A page with a folded corner, as the document pictures use it.
void page(QPainter& p) {
  QPainterPath path;
  path.moveTo(3.5, 1.5);
  path.lineTo(10.5, 1.5);
  path.lineTo(13.5, 4.5);
  path.lineTo(13.5, 14.5);
  path.lineTo(3.5, 14.5);
  path.closeSubpath();
  p.setPen(pen(QColor(90, 90, 100), 1));
  p.setBrush(QColor(252, 252, 252));
  p.drawPath(path);
  p.setBrush(QColor(215, 215, 225));
  QPainterPath fold;
  fold.moveTo(10.5, 1.5);
  fold.lineTo(10.5, 4.5);
  fold.lineTo(13.5, 4.5);
  fold.closeSubpath();
  p.drawPath(fold);
}

void euro(QPainter& p) {
  const QColor green(20, 140, 40);
  p.setPen(pen(green, 2));
  p.setBrush(Qt::NoBrush);
  // The C of the sign, open to the right.
  p.drawArc(QRectF(3, 2.5, 11, 11), 45 * 16, 270 * 16);
  p.setPen(pen(green, 1.4));
  p.drawLine(QPointF(1.5, 6.5), QPointF(9.5, 6.5));
  p.drawLine(QPointF(1.5, 9.5), QPointF(9.5, 9.5));
}

void journal(QPainter& p) {
  page(p);
  p.setPen(pen(QColor(40, 80, 170), 1));
  for (int y = 6; y <= 12; y += 2) p.drawLine(QPointF(5.5, y + 0.5), QPointF(y == 6 ? 9.5 : 11.5, y + 0.5));
}

void inventar(QPainter& p) {
  page(p);
  p.setPen(pen(QColor(150, 30, 30), 2));
  p.drawLine(QPointF(8.5, 6), QPointF(8.5, 12.5));
  p.setPen(pen(QColor(150, 30, 30), 1.2));
  p.drawLine(QPointF(6.5, 5.5), QPointF(10.5, 5.5));
  p.drawLine(QPointF(6.5, 12.5), QPointF(10.5, 12.5));
}

void sliders(QPainter& p) {
  p.setPen(pen(QColor(70, 70, 80), 1));
  for (int x : {3, 8, 13}) p.drawLine(QPointF(x + 0.5, 1.5), QPointF(x + 0.5, 14.5));
  p.setPen(pen(QColor(40, 60, 120), 1));
  p.setBrush(QColor(120, 160, 230));
  const int knob[] = {9, 4, 11};
  int i = 0;
  for (int x : {3, 8, 13}) p.drawRect(QRectF(x - 1.5, knob[i++] - 1.5, 4, 3));
}

void arrowHead(QPainter& p, QPointF tip, qreal angleDegrees, const QColor& c) {
  const qreal a = angleDegrees * std::numbers::pi / 180.0;
  const QPointF back(std::cos(a), -std::sin(a));
  const QPointF side(-back.y(), back.x());
  QPainterPath head;
  head.moveTo(tip);
  head.lineTo(tip - back * 4 + side * 2.5);
  head.lineTo(tip - back * 4 - side * 2.5);
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPath(head);
}

void circularArrows(QPainter& p) {
  const QColor green(30, 150, 50);
  p.setPen(pen(green, 2));
  p.setBrush(Qt::NoBrush);
  const QRectF r(2.5, 2.5, 11, 11);
  p.drawArc(r, 100 * 16, 140 * 16);
  p.drawArc(r, 280 * 16, 140 * 16);
  // Arrow tips at the ends of the two arcs, pointing along the turn.
  arrowHead(p,
            QPointF(8 + 5.5 * std::cos(240 * std::numbers::pi / 180), 8 - 5.5 * std::sin(240 * std::numbers::pi / 180)),
            -30, green);
  arrowHead(p,
            QPointF(8 + 5.5 * std::cos(60 * std::numbers::pi / 180), 8 - 5.5 * std::sin(60 * std::numbers::pi / 180)),
            150, green);
}

void question(QPainter& p) {
  QRadialGradient g(QPointF(6, 5), 9);
  g.setColorAt(0, QColor(110, 160, 255));
  g.setColorAt(1, QColor(20, 60, 170));
  p.setPen(pen(QColor(15, 40, 120), 1));
  p.setBrush(g);
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  p.setPen(pen(Qt::white, 1.8));
  p.setBrush(Qt::NoBrush);
  QPainterPath q;
  q.moveTo(5.5, 6);
  q.cubicTo(5.5, 2.5, 11, 2.5, 10.8, 6);
  q.cubicTo(10.6, 8, 8, 8, 8, 10);
  p.drawPath(q);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(8, 12.6), 1.1, 1.1);
}

void discDown(QPainter& p) {
  QRadialGradient g(QPointF(6, 6), 9);
  g.setColorAt(0, QColor(245, 245, 250));
  g.setColorAt(1, QColor(160, 165, 180));
  p.setPen(pen(QColor(90, 90, 105), 1));
  p.setBrush(g);
  p.drawEllipse(QRectF(0.5, 2.5, 13, 13));
  p.setBrush(QColor(90, 90, 105));
  p.drawEllipse(QPointF(7, 9), 1.4, 1.4);
  const QColor blue(30, 90, 210);
  p.setPen(pen(blue, 2));
  p.drawLine(QPointF(12.5, 0.5), QPointF(12.5, 8));
  arrowHead(p, QPointF(12.5, 12), -90, blue);
}

void power(QPainter& p) {
  QRadialGradient g(QPointF(6, 5), 10);
  g.setColorAt(0, QColor(255, 120, 110));
  g.setColorAt(1, QColor(185, 20, 20));
  p.setPen(pen(QColor(120, 10, 10), 1));
  p.setBrush(g);
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  p.setPen(pen(Qt::white, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(4, 4.5, 8, 8), 120 * 16, 300 * 16);
  p.drawLine(QPointF(8, 3), QPointF(8, 8));
}

QImage ribbon() {
  QImage img(kCell * kPictures, kCell, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const auto at = [&p](int picture, void (*draw)(QPainter&)) {
    p.save();
    p.translate((picture - 1) * kCell, 0);
    p.setClipRect(0, 0, kCell, kCell);
    draw(p);
    p.restore();
  };
  at(9, inventar);
  at(10, circularArrows);
  at(11, discDown);
  at(12, sliders);
  at(29, power);
  at(30, journal);
  at(32, question);
  at(33, euro);
  return img;
}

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
    gui::registerImage(QStringLiteral("myRibbon"), [] { return QPixmap::fromImage(ribbon()); });
    gui::registerImage(QStringLiteral("AppIcon1"), [] { return QPixmap::fromImage(appIcon()); });
    gui::registerImage(QStringLiteral("Water"), [] { return QPixmap::fromImage(water()); });
  }
};
const Pictures pictures;

}  // namespace
}  // namespace vz::resources
