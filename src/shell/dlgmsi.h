#pragma once

#include "platform/gui/dialogwindow.h"

namespace vz {

namespace gui {
class HelpDisplay;
}

// The red warning about a desktop indexer that works on the tables (the start looks for one, and
// on Linux finds none). "OK" closes it; "Hilfe" opens the help at the topic "Autostart".
class DlgMsi : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgMsi(QWidget* owner);

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshHilfe();
  gui::HelpDisplay* helpDisplay() const { return m_help; }

 private:
  gui::HelpDisplay* m_help;
};

// Paints a warning dialog red with its texts bold white on red.
void paintWarningRed(gui::DialogWindow& dialog);

}  // namespace vz
