#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include "platform/gui/menu.h"
#include "platform/gui/window.h"

namespace vz::gui {

class ShellWindow;

// The frame of an MDI child; it keeps the child's restored geometry for the window placement.
class MdiFrame : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit MdiFrame(QWidget* form);
  // Geometry in the MDI area when neither minimised nor maximised.
  QRect normalGeometry() const { return m_normal; }
  // Applied when the frame is next shown (a placement restored before the window shows).
  void setPendingState(Qt::WindowStates state) { m_pending = state; }

 protected:
  void setVisible(bool visible) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QRect m_normal;
  std::optional<Qt::WindowStates> m_pending;
};

// A window built from a template that is not a dialog: an MDI child of the shell when its owner
// is the shell (or another MDI child), a page inside its owner when its template has the Page
// style or its owner is no MDI window (tab pages), a top-level window without owner.
class FormWindow : public QWidget, public Window {
  Q_OBJECT
 public:
  enum class ShowState { Normal, Maximized, Minimized };

  explicit FormWindow(QWidget* owner, QStringView templateName = {});
  // On a template that is not registered (one built by code); it must outlive the window.
  FormWindow(QWidget* owner, const DialogTemplate& tmpl);

  // The MDI frame, or nullptr for a page or a top-level window.
  MdiFrame* frame() const { return m_frame; }
  ShellWindow* shell() const;
  // Shows the window (its frame) in a state.
  void showWindow(ShowState state = ShowState::Normal);
  // Closes the window through queryClose(); queued: after the running handler has returned.
  void endWindow(bool queued = true);
  // Without system menu the frame has no close, minimise and maximise boxes.
  void setSystemMenu(bool on);
  // The window's own menu, shown in the shell's menu bar while the window is active.
  void setMenu(Menu* menu);
  Menu* menu() const { return m_menu; }

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* e) override;
  void setVisible(bool visible) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void init();
  MdiFrame* m_frame = nullptr;
  QPointer<Menu> m_menu;
};

}  // namespace vz::gui
