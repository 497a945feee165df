#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

const gui::DialogTemplate dlgKopierziel_vo{
    "dlgKopierziel_vo",
    {0, 0, 250, 81},
    "Kopierziel festlegen",
    {"MS Shell Dlg", 8},
    NoSysMenu,
    {
        // Wide enough for a volume's name with a usual folder; longer ones are shortened in the middle.
        {100, ListBox, "LSTDRIVES", "", {7, 8, 173, 52}, Sorted | VScroll | Border},
        {101, PushButton, "PSHOK", "Auswählen", {188, 8, 54, 13}, DefaultButton},
        {102, PushButton, "PSHCANCEL", "Abbrechen", {188, 24, 54, 13}},
        {103, PushButton, "PSHALLE", "alle Laufwerke anzeigen", {7, 64, 173, 12}},
    }};
VZ_REGISTER_TEMPLATE(dlgKopierziel_vo);

}  // namespace vz::resources
