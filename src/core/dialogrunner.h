#pragma once

#include <functional>

namespace vz {

namespace gui {
class DialogWindow;
}

// Every modal dialog of the start and of the users' windows runs through runDialog(): exec() of
// the dialog, unless a test has installed a runner that answers it (as ScriptedUiService answers
// the message boxes), so that no test waits on a real modal window.
using DialogRunner = std::function<int(gui::DialogWindow& dialog)>;

// Runs the dialog modally and returns its result.
int runDialog(gui::DialogWindow& dialog);

// Installs a runner and returns the previous one; an empty runner restores exec().
DialogRunner setDialogRunner(DialogRunner runner);

// Installs a runner for the lifetime of the guard.
class DialogRunnerGuard {
 public:
  explicit DialogRunnerGuard(DialogRunner runner) : m_previous(setDialogRunner(std::move(runner))) {}
  ~DialogRunnerGuard() { setDialogRunner(std::move(m_previous)); }
  DialogRunnerGuard(const DialogRunnerGuard&) = delete;
  DialogRunnerGuard& operator=(const DialogRunnerGuard&) = delete;

 private:
  DialogRunner m_previous;
};

}  // namespace vz
