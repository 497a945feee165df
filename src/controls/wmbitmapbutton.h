#pragma once

#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace vz {

// A push button that shows one bitmap while released and another while pressed, optionally as a
// two-state button (one click presses it, the next releases it). The bitmaps sit centred on the
// platform's button face.
class WmBitmapButton : public QPushButton {
  Q_OBJECT
 public:
  WmBitmapButton(QWidget* parent, const QRect& geometry);

  void setBitmaps(const QPixmap& up, const QPixmap& down);
  const QPixmap& bitmapUp() const { return m_up; }
  const QPixmap& bitmapDown() const { return m_down; }

  // The pressed bitmap is shown.
  bool lDown() const { return m_lDown; }
  bool twoState() const { return m_twoState; }
  void setTwoState(bool on) { m_twoState = on; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  // The platform's pressed state: true while the mouse holds the button, false on release.
  void setState(bool pressed);

 private:
  QPixmap m_up;
  QPixmap m_down;
  bool m_lDown = false;
  bool m_twoState = false;
  bool m_inState = false;
};

// The small button at the right end of an entry field: a release of the left button does what a
// double-click into the field does (it posts the field a double-click) and gives no button
// command.
class SleButton : public WmBitmapButton {
  Q_OBJECT
 public:
  SleButton(QWidget* parent, const QRect& geometry, QWidget* sle);

  QWidget* sle() const { return m_sle; }
  // The event posted to the field: a double-click of the left button unless told otherwise.
  QEvent::Type nMessage() const { return m_message; }
  void setNMessage(QEvent::Type type) { m_message = type; }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QPointer<QWidget> m_sle;
  QEvent::Type m_message = QEvent::MouseButtonDblClick;
};

// The pictures of the field buttons and the calculator ("IBM_CALUP", "IBM_CALDN", "CALCUP",
// "CALCDN", "IBM_FOLDUP", "IBM_FOLDDN", "IBM_MAGNIFUP", "IBM_MAGNIFDN", "POPUPCALCICO"), drawn
// by code and found through gui::bitmap() once registered.
void registerControlImages();

}  // namespace vz
