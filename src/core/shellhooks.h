#pragma once

#include <memory>

#include "core/myapp.h"

namespace vz {

class WinShell;

// Plugs the main window into the start: the program's error handling (after whatever
// installRuntime did before), the main window created hidden and shown maximised or normal, its
// menu after the log-on with the active year in two captions, and the main loop, which ends
// when the main window has closed. `shell` holds the window for the run.
void addShellHooks(StartHooks& hooks, std::unique_ptr<WinShell>& shell);

}  // namespace vz
