#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// Picks a kind: a click in the list or OK takes it.
const gui::DialogTemplate cmbArt_vo{"cmbArt_vo",
                                    {0, 0, 120, 150},
                                    "Art wählen",
                                    {"MS Shell Dlg", 8},
                                    0,
                                    {{100, ListBox, "LST1", "", {5, 5, 110, 118}, Sorted},
                                     {101, PushButton, "PSHOK", "&OK", {32, 130, 56, 15}, DefaultButton}}};
VZ_REGISTER_TEMPLATE(cmbArt_vo);

}  // namespace vz::resources
