#pragma once

#include <QString>

class QWidget;

namespace vz {

namespace gui {
class HelpDisplay;
}

// F1 in `window` shows the help page at `topic`; returns the window's help display.
gui::HelpDisplay* addHelpKey(QWidget* window, const QString& topic, const QString& helpFile = {});

}  // namespace vz
