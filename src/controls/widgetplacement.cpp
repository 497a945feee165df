/*
 * Adapts a QWidget to PlacementWindow by passing through to gui's placement functions; the
 * QPointer makes a destroyed window refuse placement.
 */
#include "controls/widgetplacement.h"

#include "platform/gui/placement.h"

namespace vz {

std::optional<WindowPlacement> WidgetPlacement::windowPlacement() const { return gui::windowPlacement(m_window); }

bool WidgetPlacement::setWindowPlacement(const WindowPlacement& p) {
  return m_window && gui::setWindowPlacement(m_window, p);
}

void saveFenster(const QString& name, QWidget* window) {
  // The adapter lives only for this call.
  WidgetPlacement w(window);
  saveFenster(name, w);
}

void restoreFenster(const QString& name, QWidget* window) {
  WidgetPlacement w(window);
  restoreFenster(name, w);
}

}  // namespace vz
