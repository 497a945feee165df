#pragma once

#include <QStringList>

namespace vz::gui {

class Window;

// What a user would see amiss in a window built from its template, one line per finding:
// controls that overlap (frames, group boxes and tab controls excepted, hidden controls ignored)
// and captions that do not fit their control or run out of the window. Empty when all is well.
// Tests call it for their dialogs; it also runs over every registered template.
QStringList checkLayout(const Window& window);

}  // namespace vz::gui
