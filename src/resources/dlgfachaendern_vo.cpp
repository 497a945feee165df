/*
 * A form for changing a subject. The upper frame shows the current code and name in read-only
 * fields, and the lower frame takes the new pair. Hilfe, OK and Abbruch run along the bottom
 * without a default button. Both frames share one layout shifted down by 56: the frames start at y
 * 2 and 58, and the rows sit at 14 and 32, then at 70 and 88. The buttons are 60 wide at steps of
 * 75 from x 5, so Abbruch ends at 215, the frames' right edge.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A subject's new code and name beside the old ones.
const gui::DialogTemplate dlgFachAendern_vo{"dlgFachAendern_vo",
                                            {0, 0, 220, 150},
                                            "Inventar: Fach ändern",
                                            {"MS Shell Dlg", 8},
                                            0,
                                            {{100, GroupBox, "FRM1", "Gewähltes Fach", {5, 2, 210, 50}},
                                             {101, FixedText, "TXT1", "Fach", {13, 16, 55, 10}, NoWrap},
                                             {102, SingleLineEdit, "SLEFACHALT", "", {72, 14, 40, 12}, ReadOnly},
                                             {103, FixedText, "TXT2", "Bezeichnung", {13, 34, 55, 10}, NoWrap},
                                             {104, SingleLineEdit, "SLEBEZALT", "", {72, 32, 135, 12}, ReadOnly},
                                             {105, GroupBox, "FRM2", "Neue Eingaben", {5, 58, 210, 50}},
                                             {106, FixedText, "TXT3", "Fach", {13, 72, 55, 10}, NoWrap},
                                             {107, SingleLineEdit, "SLEFACHNEU", "", {72, 70, 40, 12}},
                                             {108, FixedText, "TXT4", "Bezeichnung", {13, 90, 55, 10}, NoWrap},
                                             {109, SingleLineEdit, "SLEBEZNEU", "", {72, 88, 135, 12}},
                                             {110, PushButton, "PSHHILFE", "&Hilfe", {5, 118, 60, 15}},
                                             {111, PushButton, "PSHOK", "&OK", {80, 118, 60, 15}},
                                             {112, PushButton, "PSHCANCEL", "&Abbruch", {155, 118, 60, 15}}}};
VZ_REGISTER_TEMPLATE(dlgFachAendern_vo);

}  // namespace vz::resources
