#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/placement.h"

namespace vz {

// The placement of a window of the GUI layer (an MDI child with its frame, a dialog, a top-level
// window) as the placement functions see it; MDI coordinates are those in the shell's client area.
class WidgetPlacement : public PlacementWindow {
 public:
  explicit WidgetPlacement(QWidget* window) : m_window(window) {}
  std::optional<WindowPlacement> windowPlacement() const override;
  bool setWindowPlacement(const WindowPlacement& placement) override;

 private:
  QPointer<QWidget> m_window;
};

// saveFenster and restoreFenster for a window of the GUI layer.
void saveFenster(const QString& name, QWidget* window);
void restoreFenster(const QString& name, QWidget* window);

}  // namespace vz
