/*
 * Lays out a window titled "Angepasste Datenbanken:" that shows a sorted, scrolling, sunken list
 * box with a single OK button below it.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

const gui::DialogTemplate dlgRestore2_vo{
    "dlgRestore2_vo",
    {6, 22, 144, 128},
    "Angepasste Datenbanken:",
    {"MS Shell Dlg", 8},
    0,
    {
        {100, ListBox, "LISTBOX1", "", {5, 4, 130, 102}, Sorted | VScroll | Border | Sunken},
        {101, PushButton, "PSHOK", "&Ok", {44, 110, 54, 15}},
    }};
VZ_REGISTER_TEMPLATE(dlgRestore2_vo);

}  // namespace vz::resources
