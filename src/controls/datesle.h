#pragma once

#include "controls/rightsle.h"

namespace vz {

// The context menu of the date field: "&Heute" (7754) and "&Kalender..." (7755).
class PeDateSleContextMenu : public gui::Menu {
  Q_OBJECT
 public:
  explicit PeDateSleContextMenu(QObject* owner);
};

// The date entry field: a date field with the calendar button at its right end and the context
// menu above.
class DateSle : public RightSle {
  Q_OBJECT
 public:
  DateSle(gui::Window* owner, int id);
};

// Before a window's entries are saved: every date field of the window holds a complete date or
// nothing. The first one that holds a half-typed or impossible date gets the box of
// dateEntryProblem and the focus, its text as typed; false then, and the caller saves nothing.
bool checkDateEntries(const gui::Window& window);

}  // namespace vz
