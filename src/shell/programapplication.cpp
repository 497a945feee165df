/*
 * Catches an abort thrown while an event is delivered and ends the program with the abort's code,
 * either through a replaceable end handler or else through the Qt main loop.
 */
#include "shell/programapplication.h"

#include <utility>

namespace vz {

namespace {
ProgramEnd& programEnd() {
  static ProgramEnd end;
  return end;
}
}  // namespace

// Returns the handler it replaces, so a caller can put it back later.
ProgramEnd setProgramEnd(ProgramEnd end) { return std::exchange(programEnd(), std::move(end)); }

void endAfterAbort(const ErrorAbort& abort) {
  // Example: general code 0 gives exit code 1, so an abort never reports 0.
  const int code = abort.info().genCode != 0 ? abort.info().genCode : 1;
  if (programEnd())
    programEnd()(code);
  else
    QCoreApplication::exit(code);
}

bool runGuarded(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const ErrorAbort& abort) {
    endAfterAbort(abort);
    return false;
  }
}

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  runGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace vz
