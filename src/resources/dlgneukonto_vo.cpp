/*
 * Asks for a new budget account: a budget-position number and a description, each a label with an
 * edit field inside a frame, then OK and Abbruch at the bottom right, neither marked default. The
 * rows are 22 apart, at y 16 and 38. The number field is 100 wide, the description field 70.
 * Abbruch ends at 144 + 50 = 194, the frame's right edge, 6 + 188.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A new budget account: budget position and description.
const gui::DialogTemplate DLGNEUKONTO_VO{"DLGNEUKONTO_VO",
                                         {0, 0, 200, 90},
                                         "Neues Konto anlegen",
                                         {"MS Shell Dlg", 8},
                                         0,
                                         {
                                             {100, GroupBox, "GROUPBOX1", "", {6, 4, 188, 58}},
                                             {101, FixedText, "TXT1", "Haushaltstelle", {14, 18, 60, 10}},
                                             {102, SingleLineEdit, "SLENUMMER", "", {80, 16, 100, 12}},
                                             {103, FixedText, "TXT2", "Bezeichnung", {14, 40, 60, 10}},
                                             {104, SingleLineEdit, "SLEBEZEICHN", "", {80, 38, 70, 12}},
                                             {105, PushButton, "PSHOK", "&OK", {90, 70, 50, 14}},
                                             {106, PushButton, "PSHCANCEL", "&Abbruch", {144, 70, 50, 14}},
                                         }};
VZ_REGISTER_TEMPLATE(DLGNEUKONTO_VO);

}  // namespace vz::resources
