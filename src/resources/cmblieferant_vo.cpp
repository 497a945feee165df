/*
 * Describes the supplier picker as one sorted, vertically scrolling list above a default OK
 * button, then registers it by name. The button is centred: 40 + 50 + 40 = 130, the window's
 * width.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The supplier picker: the supplier names, one click takes one.
const gui::DialogTemplate cmbLieferant_vo{"cmbLieferant_vo",
                                          {0, 0, 130, 150},
                                          "Lieferant wählen",
                                          {"MS Shell Dlg", 8},
                                          0,
                                          {
                                              {100, ListBox, "LST1", "", {4, 4, 122, 120}, Sorted | VScroll},
                                              {101, PushButton, "PSHOK", "&OK", {40, 130, 50, 14}, DefaultButton},
                                          }};
VZ_REGISTER_TEMPLATE(cmbLieferant_vo);

}  // namespace vz::resources
