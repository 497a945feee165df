#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

#include "platform/base/windowplacement.h"

namespace vz::gui {

using WindowPlacement = ::vz::WindowPlacement;

// The placement of a window (a FormWindow in the MDI area, a dialog, the shell); nullopt when the
// window has none (no window, or an embedded page).
std::optional<WindowPlacement> windowPlacement(QWidget* window);
// Applies a placement; a rectangle wholly outside the MDI area or the screen is moved back into
// view. A window not yet shown takes it when it shows. False when the window has no placement.
bool setWindowPlacement(QWidget* window, const WindowPlacement& placement);

}  // namespace vz::gui
