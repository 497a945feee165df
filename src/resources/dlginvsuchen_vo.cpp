/*
 * A search prompt: one label and one full-width edit field inside a frame, then Hilfe, OK as the
 * default, and Abbruch. The field spans x 13 to 187, 8 units inside the frame's 5 to 195 on both
 * sides.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A keyword in the items' titles.
const gui::DialogTemplate dlgInvSuchen_vo{
    "dlgInvSuchen_vo",
    {0, 0, 200, 76},
    "Suchen",
    {"MS Shell Dlg", 8},
    0,
    {{100, GroupBox, "GROUPBOX1", "", {5, 2, 190, 44}},
     {101, FixedText, "TXT1", "Bitte den Suchtext eingeben:", {13, 12, 170, 10}, NoWrap},
     {102, SingleLineEdit, "SLESUCHE", "", {13, 26, 174, 12}},
     {103, PushButton, "PSHHILFE", "&Hilfe", {5, 54, 55, 15}},
     {104, PushButton, "PSHOK", "&OK", {72, 54, 55, 15}, DefaultButton},
     {105, PushButton, "PSHCANCEL", "&Abbruch", {140, 54, 55, 15}}}};
VZ_REGISTER_TEMPLATE(dlgInvSuchen_vo);

}  // namespace vz::resources
