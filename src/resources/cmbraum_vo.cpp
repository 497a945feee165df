#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// Picks a room: a click in the list or OK takes it.
const gui::DialogTemplate cmbRaum_vo{"cmbRaum_vo",
                                     {0, 0, 120, 150},
                                     "Standort wählen",
                                     {"MS Shell Dlg", 8},
                                     0,
                                     {{100, ListBox, "LST1", "", {5, 5, 110, 118}, Sorted},
                                      {101, PushButton, "PSHOK", "&OK", {32, 130, 56, 15}, DefaultButton}}};
VZ_REGISTER_TEMPLATE(cmbRaum_vo);

}  // namespace vz::resources
