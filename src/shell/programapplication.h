#pragma once

#include <QApplication>
#include <functional>

#include "core/errorhandler.h"

namespace vz {

// The program's QApplication. An abort chosen in the error dialog unwinds the failing handler to
// here: the main loop ends (every nested loop with it) with the error's general code as the
// program's exit code, and the windows with their tables close as the program winds down.
class ProgramApplication : public QApplication {
  Q_OBJECT
 public:
  ProgramApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// What the top level does with an abort; the exit code is the general code (1 when it is 0).
// `endProgram` defaults to ending the main loop with that code.
void endAfterAbort(const ErrorAbort& abort);
using ProgramEnd = std::function<void(int exitCode)>;
ProgramEnd setProgramEnd(ProgramEnd end);

// Runs `step` and takes an abort out of it as the top level does; false when it aborted.
bool runGuarded(const std::function<void()>& step);

}  // namespace vz
