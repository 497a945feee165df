#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <ostream>

#include "platform/gui/dialogwindow.h"

// Readable failure messages for Qt strings.
#ifndef VZ_TEST_PRINTTO_QSTRING
#define VZ_TEST_PRINTTO_QSTRING
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#endif

namespace vz::test {

// Runs a modal dialog and does `act` inside its loop; a dialog that `act` did not end is ended
// with -1 right after, so a broken test fails instead of hanging.
inline int runModal(gui::DialogWindow& dialog, std::function<void()> act) {
  QObject run;  // ends the timers of this run with it
  QTimer::singleShot(0, &run, [&dialog, &run, act] {
    act();
    QTimer::singleShot(0, &run, [&dialog] {
      if (dialog.isVisible()) dialog.done(-1);
    });
  });
  return dialog.exec();
}

}  // namespace vz::test
