// The zip library's three icons "ICON_DELZIP1" to "ICON_DELZIP3", drawn by code: 32 × 32 in the
// 16 colours of the classic palette. An archive box held by a strap; the second adds an arrow
// into it (packing), the third an arrow out of it (unpacking).
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "platform/gui/images.h"

namespace vz::resources {
namespace {

// The 16 colours of the classic palette.
QList<QRgb> classicPalette() {
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

enum class Arrow { None, In, Out };

QImage zipIcon(Arrow arrow) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    // The box: yellow front, olive side and lid, black outline.
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(4, 12, 18, 16);
    p.setBrush(QColor(128, 128, 0));
    p.drawPolygon(QPolygon({QPoint(4, 12), QPoint(10, 6), QPoint(28, 6), QPoint(22, 12)}));
    p.drawPolygon(QPolygon({QPoint(22, 12), QPoint(28, 6), QPoint(28, 22), QPoint(22, 28)}));
    // The strap with its zip teeth.
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(11, 12, 4, 16);
    p.setPen(QColor(255, 255, 255));
    for (int y = 14; y < 28; y += 3) p.drawLine(12, y, 14, y);
    if (arrow != Arrow::None) {
      const QColor colour = arrow == Arrow::In ? QColor(0, 128, 0) : QColor(255, 0, 0);
      p.setPen(QColor(0, 0, 0));
      p.setBrush(colour);
      // Down into the lid, or up out of it.
      const QPolygon down(
          {QPoint(21, 0), QPoint(27, 0), QPoint(27, 5), QPoint(31, 5), QPoint(24, 12), QPoint(17, 5), QPoint(21, 5)});
      const QPolygon up(
          {QPoint(21, 12), QPoint(27, 12), QPoint(27, 7), QPoint(31, 7), QPoint(24, 0), QPoint(17, 7), QPoint(21, 7)});
      p.drawPolygon(arrow == Arrow::In ? down : up);
    }
  }
  // Sixteen colours, the outside transparent.
  QImage indexed = img.convertToFormat(QImage::Format_Indexed8, classicPalette(), Qt::ThresholdDither);
  QList<QRgb> table = indexed.colorTable();
  table.append(qRgba(0, 0, 0, 0));
  indexed.setColorTable(table);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (qAlpha(img.pixel(x, y)) < 128) indexed.setPixel(x, y, uint(table.size() - 1));
  return indexed;
}

struct ZipIcons {
  ZipIcons() {
    gui::registerImage(QStringLiteral("ICON_DELZIP1"), [] { return QPixmap::fromImage(zipIcon(Arrow::None)); });
    gui::registerImage(QStringLiteral("ICON_DELZIP2"), [] { return QPixmap::fromImage(zipIcon(Arrow::In)); });
    gui::registerImage(QStringLiteral("ICON_DELZIP3"), [] { return QPixmap::fromImage(zipIcon(Arrow::Out)); });
  }
};
const ZipIcons zipIcons;

}  // namespace
}  // namespace vz::resources
