/*
 * Lays out a rename form: the current name in a read-only field under "Bisherige Eingabe:", the
 * new name in an editable field under "Neue Eingabe:", and Help, OK and Abort buttons along the
 * bottom.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A room's or kind's new name beside the old one.
const gui::DialogTemplate dlgRaumAendern_vo{"dlgRaumAendern_vo",
                                            {0, 0, 200, 112},
                                            "Inventar: Standortdefinition ändern",
                                            {"MS Shell Dlg", 8},
                                            0,
                                            {{100, GroupBox, "FRM1", "Bisherige Eingabe:", {5, 2, 190, 32}},
                                             {101, FixedText, "TXT2", "Bezeichnung", {13, 16, 50, 10}, NoWrap},
                                             {102, SingleLineEdit, "SLEBEZALT", "", {66, 14, 120, 12}, ReadOnly},
                                             {103, GroupBox, "FRM2", "Neue Eingabe:", {5, 40, 190, 32}},
                                             {104, FixedText, "TXT4", "Bezeichnung", {13, 54, 50, 10}, NoWrap},
                                             {105, SingleLineEdit, "SLEBEZNEU", "", {66, 52, 120, 12}},
                                             {106, PushButton, "PSHHILFE", "&Hilfe", {5, 82, 55, 15}},
                                             {107, PushButton, "PSHOK", "&OK", {72, 82, 55, 15}},
                                             {108, PushButton, "PSHCANCEL", "&Abbruch", {140, 82, 55, 15}}}};
// Both frames are 190 wide, leaving 5 units on each side of the 200-wide window. Both fields start
// at x 66 and are 120 wide, so the old and new name line up one above the other. No button is
// marked as the default.
VZ_REGISTER_TEMPLATE(dlgRaumAendern_vo);

}  // namespace vz::resources
