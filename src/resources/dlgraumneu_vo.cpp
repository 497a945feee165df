/*
 * Lays out a one-field entry form: a "Bezeichnung" label and an edit field inside a frame, with OK
 * and Abort below.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The name of a new room or kind.
const gui::DialogTemplate dlgRaumNeu_vo{"dlgRaumNeu_vo",
                                        {0, 0, 190, 66},
                                        "Neue Standort-Definition:",
                                        {"MS Shell Dlg", 8},
                                        0,
                                        {{100, GroupBox, "GROUPBOX1", "", {5, 2, 180, 34}},
                                         {101, FixedText, "TXT1", "Bezeichnung", {13, 16, 50, 10}, NoWrap},
                                         {102, SingleLineEdit, "SLEBEZNEU", "", {66, 14, 110, 12}},
                                         {103, PushButton, "PSHOK", "OK", {5, 44, 60, 15}, DefaultButton},
                                         {104, PushButton, "PSHCANCEL", "Abbruch", {125, 44, 60, 15}}}};
// OK is the default button. Label and field sit where the rename form puts those for the new name,
// but this field is 110 wide rather than 120.
VZ_REGISTER_TEMPLATE(dlgRaumNeu_vo);

}  // namespace vz::resources
