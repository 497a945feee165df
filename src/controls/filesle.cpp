/*
 * Gives the special entry fields their actions: FileSle opens a file dialog through UiService and
 * writes back the first chosen name, SearchSle calls its owner window's method by name, and
 * TimerSle drives a QTimer from its TimerSleClock. Events they do not handle go on to
 * RightSle::dispatch().
 */
#include "controls/filesle.h"

#include "platform/base/uiservice.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/window.h"

namespace vz {

FileSle::FileSle(gui::Window* owner, int id, int dialogKind) : RightSle(owner, id), m_dialogKind(dialogKind) {}

bool FileSle::dispatch(QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick && !isReadOnly()) {
    showFileDialog();
    return true;
  }
  return RightSle::dispatch(e);
}

void FileSle::showFileDialog() {
  FileRequest r;
  // Only kind 1 opens the open-file dialog; every other value opens the save dialog.
  r.kind = m_dialogKind == 1 ? FileDialogKind::Open : FileDialogKind::Save;
  r.fileName = text();
  const QString filter = xFilter.isEmpty() ? QStringLiteral("*.*") : xFilter;
  const QString description = xFilter.isEmpty() ? QStringLiteral("All FIles") : xFilterDesc;
  // With xFilter "*.dbf" and xFilterDesc "dBase" the entry reads "dBase (*.dbf)"; with no
  // description it is just "*.dbf".
  r.filters << (description.isEmpty() ? filter : description + QStringLiteral(" (") + filter + u')');
  const QStringList chosen = UiService::instance().chooseFiles(r);
  // A cancelled dialog or an empty first name leaves the text and the change flags untouched.
  if (!chosen.isEmpty() && !chosen.first().isEmpty()) {
    setText(chosen.first());
    setModified(true);
    setValueChanged(true);
  }
  setFocus(Qt::OtherFocusReason);
}

PbFileSle::PbFileSle(gui::Window* owner, int id, int dialogKind) : FileSle(owner, id, dialogKind) {
  attachButton(QStringLiteral("IBM_FOLDUP"), QStringLiteral("IBM_FOLDDN"));
}

SearchSle::SearchSle(gui::Window* owner, int id) : RightSle(owner, id) {
  attachButton(QStringLiteral("IBM_MAGNIFUP"), QStringLiteral("IBM_MAGNIFDN"));
}

bool SearchSle::dispatch(QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick && !isReadOnly()) {
    QWidget* target = owner() ? owner()->widget() : nullptr;
    // When the owner has no such method taking two arguments, the double-click goes on to
    // RightSle.
    if (gui::hasMethod(target, symMethod, 2)) {
      gui::invokeByName(target, symMethod, {QVariant::fromValue<QObject*>(this), text()});
      return true;
    }
  }
  return RightSle::dispatch(e);
}

TimerSle::TimerSle(gui::Window* owner, int id, TimerSleClock::Milliseconds clock)
    : RightSle(owner, id), m_clock(std::move(clock)) {
  connect(&m_timer, &QTimer::timeout, this, [this] { sleTimer(); });
}

void TimerSle::start() {
  // The QTimer runs only when the clock reports a start, and then at the clock's interval.
  if (m_clock.start()) m_timer.start(m_clock.runningInterval());
}

void TimerSle::stop() {
  if (m_clock.stop()) m_timer.stop();
}

void TimerSle::reset() {
  m_clock.reset();
  m_timer.stop();
  setValue(0);
}

void TimerSle::sleTimer() {
  if (const auto v = m_clock.sleTimer()) setValue(*v);
}

}  // namespace vz
