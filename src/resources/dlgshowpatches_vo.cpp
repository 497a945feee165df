#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The change history "BitteLesen.txt", read-only, lines as the file breaks them.
const gui::DialogTemplate dlgShowPatches_vo{
    "dlgShowPatches_vo",
    {0, 0, 311, 219},
    "Historie der Programmänderungen (BitteLesen-Datei)",
    {"MS Shell Dlg", 8},
    0,
    {
        {101, MultiLineEdit, "MLTEXT", "", {4, 3, 303, 197}, ReadOnly | VScroll | HScroll | Border},
        {102, PushButton, "PSHPRINT", "Drucken", {199, 203, 53, 13}},
        {100, PushButton, "PSHOK", "Schließen", {254, 203, 53, 13}},
    }};
VZ_REGISTER_TEMPLATE(dlgShowPatches_vo);

}  // namespace vz::resources
