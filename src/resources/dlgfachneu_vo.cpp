/*
 * A form for a new subject: its code in a short field and its name in a wider one, inside a frame,
 * with OK as the default and Abbruch. The two buttons sit at the frame's outer edges, x 5 and 135
 * + 60 = 195, leaving the middle empty. The fields start at x 66, 3 units right of the 50-wide
 * labels that begin at 13.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A new subject: its code and name.
const gui::DialogTemplate dlgFachNeu_vo{"dlgFachNeu_vo",
                                        {0, 0, 200, 86},
                                        "Neue Fachdefinition",
                                        {"MS Shell Dlg", 8},
                                        0,
                                        {{100, GroupBox, "GROUPBOX1", "", {5, 2, 190, 52}},
                                         {101, FixedText, "TXT2", "Fach", {13, 16, 50, 10}, NoWrap},
                                         {102, SingleLineEdit, "SLEFACHNEU", "", {66, 14, 40, 12}},
                                         {103, FixedText, "TXT1", "Bezeichnung", {13, 34, 50, 10}, NoWrap},
                                         {104, SingleLineEdit, "SLEBEZNEU", "", {66, 32, 120, 12}},
                                         {105, PushButton, "PSHOK", "&OK", {5, 62, 60, 15}, DefaultButton},
                                         {106, PushButton, "PSHCANCEL", "&Abbruch", {135, 62, 60, 15}}}};
VZ_REGISTER_TEMPLATE(dlgFachNeu_vo);

}  // namespace vz::resources
