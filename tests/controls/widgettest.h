#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <ostream>

#include "platform/gui/dialogwindow.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vz::test {

// A dialog with one field of each kind (ids 101..108) and the owner properties an exit check
// sets.
class FieldsDialog : public gui::DialogWindow {
  Q_OBJECT
  Q_PROPERTY(bool valid MEMBER m_valid)
  Q_PROPERTY(QObject* currentControl MEMBER m_current)
 public:
  FieldsDialog() : gui::DialogWindow(nullptr, u"testControls", false) {}
  // Shown and active, so that focus and keys work offscreen.
  void showActive() {
    show();
    activateWindow();
    QApplication::processEvents();
  }
  bool m_valid = true;
  QObject* m_current = nullptr;
};

// Runs `act` on the modal window that `open` starts, as soon as it is up (`act` gets nullptr when
// none came up); a window that `act` left open is ended right after, so a broken test fails
// instead of hanging.
inline void withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act) {
  QTimer poll;
  poll.setInterval(0);
  int ticks = 0;
  bool done = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && ++ticks < 50) return;
    poll.stop();
    done = true;
    act(modal);
    QTimer::singleShot(0, &poll, [modal] {
      if (modal && QApplication::activeModalWidget() == modal)
        if (auto* d = qobject_cast<QDialog*>(modal)) d->done(-1);
    });
  });
  poll.start();
  open();
  for (int i = 0; i < 50 && !done; ++i) QApplication::processEvents();
}

}  // namespace vz::test
