#pragma once

#include <QString>

#include "platform/gui/dialogwindow.h"

namespace vz {

namespace gui {
class HelpDisplay;
}

// The red warning about missing large screen fonts (nothing shows it). "OK" closes it; "Hilfe"
// opens the help at the topic "Große Schriftarten".
class DlgSchrift : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DlgSchrift(QWidget* owner);

  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshHilfe();
  gui::HelpDisplay* helpDisplay() const { return m_help; }

 private:
  gui::HelpDisplay* m_help;
};

// True when large screen fonts are set up, as the registry tells it: on Windows NT and later the
// font file of the current hardware profile is "8514sys.fon", on other systems both logical
// resolutions of the display settings are 120.
bool checkSchrift(const QString& osName);
bool checkSchrift();

}  // namespace vz
