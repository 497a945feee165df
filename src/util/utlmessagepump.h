#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QEventLoop;

namespace vz {

// Makes any window modal with a loop of its own: the program's other top-level windows that are
// visible and enabled are disabled while it runs, input meant for them is dropped (painting and
// timers go on), and afterwards they are enabled again and the window active before gets the
// focus back. The loop ends on stopModal(), when the window is destroyed, or on the program's
// quit request, which then goes on to the outer loop.
class UtlMessagePump : public QObject {
  Q_OBJECT
 public:
  explicit UtlMessagePump(QWidget* window, bool holdChildren = false);
  ~UtlMessagePump() override;

  bool stop = false;
  QPointer<QWidget> activeWindow;

  UtlMessagePump& doModal();
  UtlMessagePump& stopModal();
  bool isRunning() const { return m_loop != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // True when the event for the object is to be dropped.
  virtual bool filterMessage(QObject* target, QEvent* event) const;

 private:
  void preModal();
  void postModal();

  QPointer<QWidget> m_window;
  bool m_holdChildren;
  QList<QPointer<QWidget>> m_disabled;
  QEventLoop* m_loop = nullptr;
  bool m_cursorSet = false;
};

// Sets the arrow cursor over the program; gives whether one was set before.
bool utlCursorArrow();
// The program's top-level windows.
QList<QWidget*> utlEnumThreadWindows();
// Disables every window of the list that still exists, is visible and enabled and is not one of
// the exceptions; gives those it disabled.
QList<QPointer<QWidget>> utlDisableWindows(const QList<QWidget*>& windows, const QList<QWidget*>& except);
// Enables every window of the list that still exists and is not one of the exceptions.
void utlEnableWindows(const QList<QPointer<QWidget>>& windows, const QList<QWidget*>& except);

}  // namespace vz
