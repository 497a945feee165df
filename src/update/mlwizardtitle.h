#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

#include "platform/gui/customcontrol.h"

class QPainter;

namespace vz {

// Draws n + 1 one-pixel lines from `start` to `end` colour across the rectangle: vertical lines
// from left to right (`horizontal` true, n = width) or horizontal ones from top to bottom
// (n = height). Returns the number of lines.
int fillGradient(QPainter& painter, const QRect& rect, const QColor& start, const QColor& end, bool horizontal);

// The head of the update wizard: a white area with a bold caption, a wrapped text, an icon on the
// left and a thin colour gradient along the bottom. Setting a property repaints nothing until
// refresh().
class MlWizardTitle : public gui::CustomControl {
  Q_OBJECT
 public:
  MlWizardTitle(gui::Window* owner, int id);

  void setIcon(const QPixmap& icon) { m_icon = icon; }
  void setCCaption(const QString& caption) { m_caption = caption; }
  void setCText(const QString& text) { m_text = text; }
  void setNBackgroundColor(const QColor& c) { m_background = c; }
  void setLGradient(bool on) { m_gradient = on; }
  void setNGradientHeight(int h) { m_gradientHeight = h; }
  void setNGradientStartColor(const QColor& c) { m_gradientStart = c; }
  void setNGradientEndColor(const QColor& c) { m_gradientEnd = c; }
  void setIconSize(const QSize& s) { m_iconSize = s; }

  const QString& cCaption() const { return m_caption; }
  const QString& cText() const { return m_text; }

  void refresh() { update(); }
  // Where the caption starts (left edge of the text), for the layout rules.
  int textLeft() const;

 protected:
  void expose(QPainter& painter, const QRect& rect) override;

 private:
  QPixmap m_icon;
  QString m_caption = QStringLiteral("WizardTitel");
  QString m_text = QStringLiteral("WizardText");
  QColor m_background{255, 255, 255};
  bool m_gradient = true;
  int m_gradientHeight = 7;
  QColor m_gradientStart{128, 128, 255};
  QColor m_gradientEnd{255, 255, 255};
  QSize m_iconSize{32, 32};
};

}  // namespace vz
