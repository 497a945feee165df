/*
 * Draws a button whose picture follows m_lDown, which mouse presses and releases set through
 * setState(); in two-state mode press and release pairs toggle it. SleButton takes over the left
 * release to post a mouse event to its field instead of giving the button's click.
 */
#include "controls/wmbitmapbutton.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vz {

WmBitmapButton::WmBitmapButton(QWidget* parent, const QRect& geometry) : QPushButton(parent) {
  setGeometry(geometry);
  // The field keeps the focus: a click on its button acts on the field.
  setFocusPolicy(Qt::NoFocus);
  setAutoDefault(false);
}

void WmBitmapButton::setBitmaps(const QPixmap& up, const QPixmap& down) {
  m_up = up;
  m_down = down;
  update();
}

void WmBitmapButton::setState(bool pressed) {
  if (m_twoState) {
    // Two-state trace: the first press sets m_inState and m_lDown; its release clears m_inState
    // only, so the button stays down; the next press matches no branch; its release clears
    // m_lDown.
    if (pressed && !m_lDown) {
      m_inState = true;
      m_lDown = true;
    } else if (!pressed && m_inState) {
      m_inState = false;  // the press that put it down: it stays down
    } else if (!pressed) {
      m_lDown = false;
    }
  } else {
    m_lDown = pressed;
  }
  update();
}

void WmBitmapButton::mousePressEvent(QMouseEvent* e) {
  QPushButton::mousePressEvent(e);
  if (e->button() == Qt::LeftButton) setState(true);
}

void WmBitmapButton::mouseReleaseEvent(QMouseEvent* e) {
  QPushButton::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton) setState(false);
}

void WmBitmapButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Text and icon are cleared so the style draws the bevel alone; the picture is drawn by hand
  // below.
  option.text.clear();
  option.icon = QIcon();
  if (m_lDown) option.state |= QStyle::State_Sunken;
  p.drawControl(QStyle::CE_PushButtonBevel, option);
  // Without a pressed picture, the released one is shown while down.
  const QPixmap& picture = m_lDown && !m_down.isNull() ? m_down : m_up;
  if (picture.isNull()) return;
  // Logical size, so a high-DPI pixmap is centred in widget coordinates.
  const QSize size = picture.deviceIndependentSize().toSize();
  QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
  if (m_lDown) at += QPoint(1, 1);
  if (!isEnabled()) p.setOpacity(0.4);
  p.drawPixmap(at, picture);
}

// ---- SleButton

SleButton::SleButton(QWidget* parent, const QRect& geometry, QWidget* sle)
    : WmBitmapButton(parent, geometry), m_sle(sle) {}

void SleButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    WmBitmapButton::mouseReleaseEvent(e);
    return;
  }
  // No button command: the field gets the double-click after this event.
  setDown(false);
  setState(false);
  if (m_sle && m_sle->isEnabled()) {
    const QPointF at(m_sle->width() / 2.0, m_sle->height() / 2.0);
    // Posted, not sent: the field handles the event at its centre after this release is done, and
    // the event queue takes ownership of the event.
    QCoreApplication::postEvent(
        m_sle, new QMouseEvent(m_message, at, m_sle->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  }
  e->accept();
}

}  // namespace vz
