#pragma once

#include <QRect>
#include <QSize>

namespace vz::desk {

// The primary screen as the system facts report it; all empty or 0 when no GUI application runs.
struct ScreenFacts {
  QRect geometry;
  QRect available;  // without panels and docks
  int logicalDpi = 0;
  int depth = 0;
};
ScreenFacts primaryScreen();

}  // namespace vz::desk
