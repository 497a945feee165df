/*
 * Runs a nested event loop that makes one window modal by filtering the whole application's
 * events. doModal calls preModal, which disables the other visible top-level windows and records
 * them. It then runs a local QEventLoop with this object installed as an application-wide event
 * filter, and postModal undoes both steps afterwards. m_loop is set only while doModal runs, so
 * stopModal and the destructor quit a loop only then.
 */
#include "util/utlmessagepump.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>

namespace vz {

bool utlCursorArrow() {
  // Qt stacks override cursors: the arrow is pushed whether or not one was set before, so each
  // call needs its own restoreOverrideCursor.
  const bool had = QApplication::overrideCursor() != nullptr;
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  return had;
}

QList<QWidget*> utlEnumThreadWindows() { return QApplication::topLevelWidgets(); }

QList<QPointer<QWidget>> utlDisableWindows(const QList<QWidget*>& windows, const QList<QWidget*>& except) {
  QList<QPointer<QWidget>> disabled;
  for (QWidget* w : windows) {
    if (!w || except.contains(w) || !w->isVisible() || !w->isEnabled()) continue;
    w->setEnabled(false);
    disabled.append(w);
  }
  return disabled;
}

void utlEnableWindows(const QList<QPointer<QWidget>>& windows, const QList<QWidget*>& except) {
  for (const QPointer<QWidget>& w : windows)
    if (w && !except.contains(w.data())) w->setEnabled(true);
}

UtlMessagePump::UtlMessagePump(QWidget* window, bool holdChildren) : m_window(window), m_holdChildren(holdChildren) {}

UtlMessagePump::~UtlMessagePump() {
  if (m_loop) m_loop->quit();
}

void UtlMessagePump::preModal() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  utlCursorArrow();
  m_cursorSet = true;
  // An activeWindow set by the caller before doModal is kept, and it is the window that gets the
  // focus back afterwards, not the one active now.
  if (!activeWindow) activeWindow = QApplication::activeWindow();
  m_disabled = utlDisableWindows(utlEnumThreadWindows(), {m_window.data()});
  if (m_window && !m_window->isVisible()) m_window->showNormal();
}

void UtlMessagePump::postModal() {
  if (m_cursorSet) QApplication::restoreOverrideCursor();
  m_cursorSet = false;
  utlEnableWindows(m_disabled, {});
  if (activeWindow) {
    activeWindow->activateWindow();
    activeWindow->setFocus();
  }
  activeWindow = nullptr;
  m_disabled.clear();
}

UtlMessagePump& UtlMessagePump::doModal() {
  // A second doModal while one is running does nothing, and so does one made after the window is
  // gone.
  if (m_loop || !m_window) return *this;
  preModal();
  stop = false;
  QEventLoop loop;
  m_loop = &loop;
  // The connection's context is the local loop, so the connection is dropped when doModal returns.
  connect(m_window, &QObject::destroyed, &loop, [this, &loop] {
    stop = true;
    loop.quit();
  });
  qApp->installEventFilter(this);
  if (!stop) loop.exec();
  qApp->removeEventFilter(this);
  m_loop = nullptr;
  postModal();
  return *this;
}

UtlMessagePump& UtlMessagePump::stopModal() {
  stop = true;
  if (m_loop) m_loop->quit();
  return *this;
}

bool UtlMessagePump::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == qApp) {
    // The program is asked to end: this loop ends and the request goes on to the outer loop.
    stopModal();
    return false;
  }
  return filterMessage(watched, event);
}

bool UtlMessagePump::filterMessage(QObject* target, QEvent* event) const {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
      break;
    default:
      return false;  // painting, timers and the rest pass
  }
  auto* widget = qobject_cast<QWidget*>(target);
  if (!widget || !m_window) return false;
  if (widget == m_window) return false;
  // Input to widgets inside the window passes unless holdChildren was set. Input to any widget
  // outside it is dropped, including a widget in another top-level window.
  if (m_window->isAncestorOf(widget)) return m_holdChildren;
  return true;
}

}  // namespace vz
