/*
 * Keeps one process-wide DialogRunner in a function-local static: runDialog calls it when set, and
 * an empty one falls back to exec().
 */
#include "core/dialogrunner.h"

#include "platform/gui/dialogwindow.h"

namespace vz {
namespace {
DialogRunner& installed() {
  static DialogRunner runner;
  return runner;
}
}  // namespace

int runDialog(gui::DialogWindow& dialog) {
  if (const DialogRunner& runner = installed()) return runner(dialog);
  return dialog.exec();
}

DialogRunner setDialogRunner(DialogRunner runner) {
  DialogRunner previous = std::move(installed());
  installed() = std::move(runner);
  return previous;
}

}  // namespace vz
