#pragma once

#include <QRect>
#include <QtGlobal>
#include <array>

namespace vz {

// A window's placement, the one type of the program: the ten numbers of the Windows placement
// record in their order (flags, show command, minimised x and y, maximised x and y, left, top,
// right, bottom of the restored frame, right and bottom exclusive). The window layer reads and
// applies it (platform/gui/placement.h); the core keeps it under "Position" in the settings file.
// Coordinates of an MDI child are those of its frame in the MDI area; of a top-level window those
// of its frame on the desktop.
struct WindowPlacement {
  enum ShowCmd : quint32 { kShowNormal = 1, kShowMinimized = 2, kShowMaximized = 3 };
  quint32 flags = 0;
  quint32 showCmd = kShowNormal;
  qint32 minX = -1, minY = -1;                      // position when minimised
  qint32 maxX = -1, maxY = -1;                      // position when maximised
  qint32 left = 0, top = 0, right = 0, bottom = 0;  // restored frame

  QRect normal() const { return QRect(QPoint(left, top), QSize(right - left, bottom - top)); }
  void setNormal(const QRect& r) {
    left = r.left();
    top = r.top();
    right = r.left() + r.width();
    bottom = r.top() + r.height();
  }
  std::array<int, 10> numbers() const {
    return {int(flags), int(showCmd), minX, minY, maxX, maxY, left, top, right, bottom};
  }
  static WindowPlacement fromNumbers(const std::array<int, 10>& n) {
    return {quint32(n[0]), quint32(n[1]), n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9]};
  }
  bool operator==(const WindowPlacement&) const = default;
};

}  // namespace vz
