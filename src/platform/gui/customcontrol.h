#pragma once

#include <QWidget>

#include "platform/gui/control.h"

class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace vz::gui {

// A control that paints itself and takes keys and the mouse: override the hooks.
class CustomControl : public QWidget, public Control {
  Q_OBJECT
 public:
  CustomControl(Window* owner, int id);
  CustomControl(Window* owner, const ControlTemplate& t);

 protected:
  virtual void expose(QPainter& painter, const QRect& rect);
  // True when the key was used; otherwise it goes on to the window.
  virtual bool keyDown(QKeyEvent*) { return false; }
  virtual bool keyUp(QKeyEvent*) { return false; }
  virtual void mouseButtonDown(QMouseEvent*) {}
  virtual void mouseButtonUp(QMouseEvent*) {}
  virtual void mouseButtonDoubleClick(QMouseEvent*) {}
  virtual void mouseMove(QMouseEvent*) {}
  virtual void focusChange(bool /*gotFocus*/) {}

  bool event(QEvent* e) override { return preDispatch(e) || QWidget::event(e); }
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

}  // namespace vz::gui
