/*
 * Draws the wizard's title band: a background fill, an optional mirrored horizontal gradient along
 * the bottom, and an optional icon centred vertically at the left. A bold single-line caption sits
 * above word-wrapped body text, both in the menu font. fillGradient draws one line per pixel
 * column or row.
 */
#include "update/mlwizardtitle.h"

#include <QApplication>
#include <QPainter>
#include <QFontMetrics>
#include <algorithm>

namespace vz {

// Each channel is interpolated linearly over n steps, and n+1 lines are drawn, the last at
// rect.left() + width. For example, width 4 with red going from 0 to 200 draws 0, 50, 100, 150 and
// 200. When n is 0 the step is 0 and one line in the start colour is drawn. The pen is restored
// afterwards, and the line count is returned.
int fillGradient(QPainter& painter, const QRect& rect, const QColor& start, const QColor& end, bool horizontal) {
  const int n = horizontal ? rect.width() : rect.height();
  const auto step = [n](int a, int b) { return n == 0 ? 0.0 : double(b - a) / n; };
  const double dr = step(start.red(), end.red()), dg = step(start.green(), end.green()),
               db = step(start.blue(), end.blue());
  const QPen previous = painter.pen();
  for (int i = 0; i <= n; ++i) {
    painter.setPen(QColor(int(start.red() + dr * i), int(start.green() + dg * i), int(start.blue() + db * i)));
    if (horizontal)
      painter.drawLine(rect.left() + i, rect.top(), rect.left() + i, rect.top() + rect.height());
    else
      painter.drawLine(rect.left(), rect.top() + i, rect.left() + rect.width(), rect.top() + i);
  }
  painter.setPen(previous);
  return n + 1;
}

MlWizardTitle::MlWizardTitle(gui::Window* owner, int id) : CustomControl(owner, id) {}

// Without an icon the text starts 20 pixels in. With an icon, the icon's left margin equals its
// top margin, and the text starts 20 pixels past the icon; for example, height 110 and a 32-pixel
// icon give margin 39 and left 91.
int MlWizardTitle::textLeft() const {
  if (m_icon.isNull()) return 20;
  const int margin = (height() - m_iconSize.height()) / 2;
  return m_iconSize.width() + margin + 20;
}

void MlWizardTitle::expose(QPainter& painter, const QRect&) {
  const int w = width(), h = height();
  painter.fillRect(QRect(0, 0, w, h), m_background);
  if (m_gradient) {
    const int top = h - m_gradientHeight;
    // The left half runs from the start colour to the end colour and the right half runs back, so
    // the two halves meet in the end colour at the middle.
    fillGradient(painter, QRect(0, top, w / 2, m_gradientHeight), m_gradientStart, m_gradientEnd, true);
    fillGradient(painter, QRect(w / 2 + 1, top, w - (w / 2 + 1), m_gradientHeight), m_gradientEnd, m_gradientStart,
                 true);
  }
  QRect text(0, 0, w, h);
  if (!m_icon.isNull()) {
    const int margin = (h - m_iconSize.height()) / 2;
    painter.drawPixmap(QRect(QPoint(margin, margin), m_iconSize), m_icon);
  }
  text.setLeft(textLeft());
  text.adjust(0, 10, -20, -10);
  QFont menuFont = QApplication::font("QMenu");
  QFont bold = menuFont;
  bold.setBold(true);
  painter.setPen(Qt::black);
  painter.setFont(bold);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_caption);
  // The body text starts below the caption by the bold font's line height, and by at least 15
  // pixels.
  text.setTop(text.top() + std::max(15, QFontMetrics(bold).height()));
  painter.setFont(menuFont);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

}  // namespace vz
