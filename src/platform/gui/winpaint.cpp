/*
 * WinText places and draws one text item over a window's background, and WinPaint paints a whole
 * surface with it. attach() installs WinPaint as an event filter on a widget, so each Paint event
 * of that widget runs eventFilter(), which fills the plain background when needed, calls paint()
 * and swallows the event. paint() draws either tiled bitmaps or a gradient and a centred bitmap,
 * then every text in list order, so texts always lie on top. The static helpers tilePositions(),
 * centredTarget() and gradientComponent() hold the arithmetic of those steps.
 */
#include "platform/gui/winpaint.h"

#include <QEvent>
#include <QFontInfo>
#include <QMdiArea>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdlib>

namespace vz::gui {

// ---- WinText

WinText::WinText(QString text, QFont font, const QColor&, const QColor&, const std::optional<WinRect>& rect,
                 std::optional<quint32> format)
    : cText(std::move(text)), oFont(std::move(font)) {
  oFont.setBold(true);
  if (format) dwFormat = *format;
  if (rect) {
    if (rect->left) struRect.left = *rect->left;
    if (rect->top) struRect.top = *rect->top;
    if (rect->right) struRect.right = *rect->right;
    if (rect->bottom) struRect.bottom = *rect->bottom;
  }
}

QRect WinText::textRect(const QRect& c) const {
  // Windows rectangles: right and bottom are exclusive.
  const int cRight = c.left() + c.width(), cBottom = c.top() + c.height();
  const Edges& e = struRect;
  // Example: client 0,0 100×50 and left −40, right 0 give left 100−40 = 60 and right 100, a
  // 40-pixel band at the right edge. Left 10 and right −10 give 10 to 90.
  const int left = (e.left < 0 ? cRight : c.left()) + e.left;
  const int top = (e.top < 0 ? cBottom : c.top()) + e.top;
  const int right = (e.right > 0 ? c.left() : cRight) + e.right;
  const int bottom = (e.bottom > 0 ? c.top() : cBottom) + e.bottom;
  return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

// Example: a 40-pixel font gives 40/19 = 2; a 10-pixel font gives 0, raised to 1.
int WinText::shadowOffset() const { return qMax(1, QFontInfo(oFont).pixelSize() / 19); }

Qt::Alignment WinText::alignment() const {
  Qt::Alignment a;
  if (dwFormat & dt::Center)
    a |= Qt::AlignHCenter;
  else if (dwFormat & dt::Right)
    a |= Qt::AlignRight;
  else
    a |= Qt::AlignLeft;
  // The vertical flags count only for single-line text. Wrapped text always starts at the top. The
  // default format gives HCenter | VCenter.
  if (dwFormat & dt::SingleLine) {
    if (dwFormat & dt::VCenter)
      a |= Qt::AlignVCenter;
    else if (dwFormat & dt::Bottom)
      a |= Qt::AlignBottom;
    else
      a |= Qt::AlignTop;
  } else {
    a |= Qt::AlignTop;
  }
  return a;
}

void WinText::winDrawText(QPainter& painter, const QRect& client) const {
  // save() and restore() keep this text's font and pen from reaching the next text or the window's
  // own painting.
  painter.save();
  painter.setFont(oFont);
  QRect r = textRect(client);
  const int flags = int(alignment()) | ((dwFormat & dt::SingleLine) ? Qt::TextSingleLine : Qt::TextWordWrap);
  // The shadow is drawn first, offset down and right, so the text covers it. An invalid colour
  // falls back to black for the shadow and white for the text.
  if (lShadow) {
    const int n = shadowOffset();
    painter.setPen(oShadow.isValid() ? oShadow : QColor(Qt::black));
    painter.drawText(r.translated(n, n), flags, cText);
  }
  painter.setPen(oColor.isValid() ? oColor : QColor(Qt::white));
  painter.drawText(r, flags, cText);
  painter.restore();
}

// ---- WinPaint

WinPaint::WinPaint(QObject* parent) : QObject(parent) {}

WinPaint::~WinPaint() { detach(); }

void WinPaint::attach(QWidget* surface) {
  // Attaching the same surface again would install the filter twice. Otherwise the old surface is
  // released first, so only one surface is ever filtered.
  if (m_surface == surface) return;
  detach();
  m_surface = surface;
  if (surface) {
    surface->installEventFilter(this);
    surface->update();
  }
}

void WinPaint::detach() {
  // m_surface is a QPointer, so a surface that was already destroyed reads as null here and
  // nothing is touched.
  if (!m_surface) return;
  m_surface->removeEventFilter(this);
  // The released surface repaints with its own background.
  m_surface->update();
  m_surface = nullptr;
}

void WinPaint::rgb(int red, int green, int blue) {
  liR = red;
  liG = green;
  liB = blue;
}

WinText& WinPaint::addText(const WinText& text) {
  aTexts.append(text);
  if (m_surface) m_surface->update();
  // The reference points into aTexts, and a later append to the list may move the item.
  return aTexts.last();
}

void WinPaint::refresh() {
  if (m_surface) m_surface->update();
}

QList<QPoint> WinPaint::tilePositions(const QSize& client, const QSize& bitmap) {
  QList<QPoint> out;
  if (bitmap.width() <= 0 || bitmap.height() <= 0) return out;  // nothing to tile, and no endless loop
  // Example: client 64×40 and bitmap 32×32 give x 0, 32, 64 and y 0, 32, which is six tiles. The
  // last column starts at the client's edge and is clipped.
  for (int x = 0; x <= client.width(); x += bitmap.width())
    for (int y = 0; y <= client.height(); y += bitmap.height()) out.append(QPoint(x, y));
  return out;
}

QRect WinPaint::centredTarget(const QRect& client, const QSize& bitmap) {
  // Example: client 0,0 100×60 and bitmap 40×20 give dx (101−40)>>1 = 30 and dy (61−20)>>1 = 20,
  // so the target is (30,20) 40×20. A bitmap wider or taller than the client gets the client
  // rectangle and is scaled into it.
  int dx = client.width() + 1 - bitmap.width();
  int dy = client.height() + 1 - bitmap.height();
  if (dx < 0 || dy < 0) return client;
  dx >>= 1;
  dy >>= 1;
  return QRect(QPoint(client.left() + dx, client.top() + dy), bitmap);
}

int WinPaint::gradientComponent(int k, int y, int h) {
  if (h <= 0) return 0;
  long long v;
  const int a = std::abs(k);
  // Example with h = 101: k = 128 gives 2·128·100/101 = 253 at y = 1, falling to 0 at y = h. k =
  // −64 rises from 1 to 128. A k of 256 or more is a constant. k = 200 at y = h gives −112, kept
  // as the byte 144.
  if (k >= 0 && k <= 128)
    v = 2LL * k * (h - y) / h;
  else if (k >= -128 && k < 0)
    v = 2LL * a * y / h;
  else if (a >= 256)
    v = k;
  else if (k > 0)
    v = static_cast<long long>(std::trunc(double(2 * k - 512) * y / h));
  else
    v = static_cast<long long>(std::trunc(double(2 * a - 512) * (h - y) / h));
  return int(v & 0xFF);  // the colour packing keeps a component's low byte
}

void WinPaint::drawGradient(QPainter& painter, const QRect& client) const {
  const int w = client.width();
  const int h = client.height() + 1;
  // The loop draws one 1-pixel row per strip, from the top down. The default 128 for each
  // component gives a grey that darkens to black.
  for (int y = 1; y <= h; ++y) {
    const QColor c(gradientComponent(liR, y, h), gradientComponent(liG, y, h), gradientComponent(liB, y, h));
    painter.fillRect(QRect(client.left(), client.top() + y - 1, w, 1), c);
  }
}

void WinPaint::drawBitmap(QPainter& painter, const QRect& client) const {
  if (hBitmap.isNull()) return;
  // The device-independent size keeps tiles and the centring in logical pixels on high-DPI
  // screens.
  const QSize size = hBitmap.deviceIndependentSize().toSize();
  if (mode & kTiled) {
    for (const QPoint& p : tilePositions(client.size(), size)) painter.drawPixmap(client.topLeft() + p, hBitmap);
    return;
  }
  painter.drawPixmap(centredTarget(client, size), hBitmap);
}

void WinPaint::paint(QPainter& painter, const QRect& client) const {
  if (mode & kTiled) {
    drawBitmap(painter, client);
  } else {
    if (mode & kGradient) drawGradient(painter, client);
    if (mode & kCentred) drawBitmap(painter, client);
  }
  for (const WinText& t : aTexts) t.winDrawText(painter, client);
}

bool WinPaint::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_surface) return false;
  switch (event->type()) {
    case QEvent::Paint: {
      QPainter painter(m_surface);
      const QRect client = m_surface->rect();
      // Mode 0 or 1 draws no gradient and no tiles, so nothing covers the whole surface. When the
      // surface is the viewport of an MDI area, the area's own brush is used.
      if (mode <= 1) {
        // Only a centred bitmap (or nothing): the surface's own background around it.
        const auto* area = qobject_cast<const QMdiArea*>(m_surface->parentWidget());
        painter.fillRect(client, area ? area->background() : m_surface->palette().brush(m_surface->backgroundRole()));
      }
      paint(painter, client);
      // Returning true keeps the widget's own paintEvent from drawing over the background.
      return true;
    }
    case QEvent::Resize:
      // The gradient and the centred bitmap depend on the size, so the whole surface is repainted.
      // Returning false lets the widget handle the resize itself.
      m_surface->update();
      return false;
    default:
      return false;
  }
}

}  // namespace vz::gui
