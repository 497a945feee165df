#pragma once

#include <QString>

class QWidget;

namespace vz {

// F1 in the window shows its help topic (help file as the windows name it: "vuzire.chm",
// "vuzire.hlp").
void addHelpKey(QWidget* window, const QString& helpFile, const QString& topic);

}  // namespace vz
