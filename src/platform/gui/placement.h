#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

namespace vz::gui {

// The ten numbers of a window's placement, in the order of the Windows placement record: flags,
// show command (1 normal, 2 minimised, 3 maximised), minimised position x, y, maximised position
// x, y, and the left, top, right, bottom of the restored rectangle (right and bottom exclusive).
// Coordinates of an MDI child are those of its frame in the MDI area; of a top-level window those
// of its frame on the desktop.
struct WindowPlacement {
  unsigned flags = 0;
  unsigned showCmd = 1;
  int minX = -1;
  int minY = -1;
  int maxX = -1;
  int maxY = -1;
  QRect normal;

  std::array<int, 10> numbers() const;
  static WindowPlacement fromNumbers(const std::array<int, 10>& n);
  bool operator==(const WindowPlacement&) const = default;
};

// The placement of a window (a FormWindow in the MDI area, a dialog, the shell); nullopt when the
// window has none (no window, or an embedded page).
std::optional<WindowPlacement> windowPlacement(QWidget* window);
// Applies a placement; a rectangle wholly outside the MDI area or the screen is moved back into
// view. A window not yet shown takes it when it shows. False when the window has no placement.
bool setWindowPlacement(QWidget* window, const WindowPlacement& placement);

}  // namespace vz::gui
