#pragma once

namespace vz::gui {

// The message loop's modes that long operations use between their steps.
// Runs the events that are pending now and returns (it does not wait for new ones).
void execWhileEvents();

}  // namespace vz::gui
