/*
 * A base for controls that paint themselves. Qt's paint, key, mouse and focus handlers forward to
 * virtual hooks that subclasses override. The key hooks return whether they used the key; an
 * unused key falls back to QWidget's handling, which lets it reach the window. On a focus change,
 * the focusChange() hook runs before the owner is notified.
 */
#include "platform/gui/customcontrol.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace vz::gui {

CustomControl::CustomControl(Window* owner, int id) : CustomControl(owner, templateOf(owner, id)) {}

CustomControl::CustomControl(Window* owner, const ControlTemplate& t)
    : QWidget(surfaceOf(owner)), Control(this, owner, t) {
  // A grid entry takes no focus; other kinds take both tab and click focus.
  setFocusPolicy(t.kind == ControlKind::Grid ? Qt::NoFocus : Qt::StrongFocus);
  attach(t);
}

void CustomControl::expose(QPainter& painter, const QRect&) {
  // A grid's place until the grid is put there, or a control that paints nothing of its own.
  if (kind() == ControlKind::Grid || hasStyle(dlg::Border) || hasStyle(dlg::Sunken)) {
    // The default paint is a sunken, one-pixel frame; a subclass that overrides expose() replaces
    // it.
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 1;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
  }
}

void CustomControl::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  expose(painter, e->rect());
}

void CustomControl::keyPressEvent(QKeyEvent* e) {
  // QWidget's handler ignores the key, so an unused key goes on to the parent widgets.
  if (!keyDown(e)) QWidget::keyPressEvent(e);
}

void CustomControl::keyReleaseEvent(QKeyEvent* e) {
  if (!keyUp(e)) QWidget::keyReleaseEvent(e);
}

void CustomControl::mousePressEvent(QMouseEvent* e) {
  // Focus is taken before mouseButtonDown() runs, so the hook sees the control already focused; a
  // grid, having no focus, stays unfocused.
  if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
  mouseButtonDown(e);
}

void CustomControl::mouseReleaseEvent(QMouseEvent* e) { mouseButtonUp(e); }
void CustomControl::mouseDoubleClickEvent(QMouseEvent* e) { mouseButtonDoubleClick(e); }
void CustomControl::mouseMoveEvent(QMouseEvent* e) { mouseMove(e); }

void CustomControl::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // The subclass hook runs before the owner hears of the change.
  focusChange(true);
  notifyFocus(true);
}

void CustomControl::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  focusChange(false);
  notifyFocus(false);
}

}  // namespace vz::gui
