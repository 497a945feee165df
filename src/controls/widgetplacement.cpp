#include "controls/widgetplacement.h"

#include "platform/gui/placement.h"

namespace vz {

std::optional<WindowPlacement> WidgetPlacement::windowPlacement() const {
  const std::optional<gui::WindowPlacement> g = gui::windowPlacement(m_window);
  if (!g) return std::nullopt;
  const std::array<int, 10> n = g->numbers();
  WindowPlacement p;
  p.flags = quint32(n[0]);
  p.showCmd = quint32(n[1]);
  p.minX = n[2];
  p.minY = n[3];
  p.maxX = n[4];
  p.maxY = n[5];
  p.left = n[6];
  p.top = n[7];
  p.right = n[8];
  p.bottom = n[9];
  return p;
}

bool WidgetPlacement::setWindowPlacement(const WindowPlacement& p) {
  if (!m_window) return false;
  return gui::setWindowPlacement(
      m_window, gui::WindowPlacement::fromNumbers(
                    {int(p.flags), int(p.showCmd), p.minX, p.minY, p.maxX, p.maxY, p.left, p.top, p.right, p.bottom}));
}

void saveFenster(const QString& name, QWidget* window) {
  WidgetPlacement w(window);
  saveFenster(name, w);
}

void restoreFenster(const QString& name, QWidget* window) {
  WidgetPlacement w(window);
  restoreFenster(name, w);
}

}  // namespace vz
