/*
 * A closing notice without system menu: a bold message text, empty in the template, inside a frame
 * that ends at y 104, and below it one button that ends the program.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

const gui::DialogTemplate dlgAbbruch_vo{
    "dlgAbbruch_vo",
    {0, 0, 263, 131},
    "Bitte unbedingt lesen!",
    {"MS Shell Dlg", 8},
    NoSysMenu,
    {{100, PushButton, "PSHJA", "VU-ZIRE beenden", {52, 110, 158, 12}},
     {101, FixedText, "TXTMELDUNG", "", {9, 6, 243, 95}, NoPrefix, {"Microsoft Sans Serif", 10, true}},
     {102, GroupBox, "GRPRAHMEN", "", {3, 0, 256, 104}}}};
VZ_REGISTER_TEMPLATE(dlgAbbruch_vo);

}  // namespace vz::resources
