/*
 * A year picker with a sorted, scrolling list on the left and OK (the default) and Abbruch stacked
 * on the right. The list spans x 6 to 86 and the buttons start at 94. The buttons end at 94 + 50 =
 * 144, leaving the same 6-unit margin to the 150 width.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The year list of the year commands: the inactive years, OK and cancel.
const gui::DialogTemplate dlgKillJahr_vo{"dlgKillJahr_vo",
                                         {0, 0, 150, 110},
                                         "Rechnungsjahr löschen",
                                         {"MS Shell Dlg", 8},
                                         0,
                                         {
                                             {100, ListBox, "LBJAHR", "", {6, 6, 80, 98}, Sorted | VScroll},
                                             {101, PushButton, "PSHOK", "&OK", {94, 6, 50, 14}, DefaultButton},
                                             {102, PushButton, "PSHCANCEL", "&Abbruch", {94, 24, 50, 14}},
                                         }};
VZ_REGISTER_TEMPLATE(dlgKillJahr_vo);

}  // namespace vz::resources
