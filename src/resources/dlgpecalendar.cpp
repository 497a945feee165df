/*
 * Lays out a small window titled "Calendar" that holds one custom control, named CALENDAR, with a
 * sunken border.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// Placed at 5,16 rather than 0,0; the control starts at 2,2 and ends at 167 by 88, inside the 171
// by 91 box.
const gui::DialogTemplate dlgPECalendar{"dlgPECalendar",
                                        {5, 16, 171, 91},
                                        "Calendar",
                                        {"MS Sans Serif", 8},
                                        0,
                                        {
                                            {100, CustomControl, "CALENDAR", "", {2, 2, 165, 86}, Border | Sunken},
                                        }};
VZ_REGISTER_TEMPLATE(dlgPECalendar);

}  // namespace vz::resources
