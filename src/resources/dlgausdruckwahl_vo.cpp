/*
 * Lists the own printouts in a grid, with Drucken and Abbrechen below it and no default button.
 * The grid ends at y 141 and the buttons start at 149. Abbrechen's right edge, 235 + 60, matches
 * the grid's, 5 + 290.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The own printouts of one table.
const gui::DialogTemplate DLGAUSDRUCKWAHL_VO{"DLGAUSDRUCKWAHL_VO",
                                             {0, 0, 300, 170},
                                             "Eigene Ausdrucke",
                                             {"MS Shell Dlg", 8},
                                             0,
                                             {{100, Grid, "BDRUCKWAHL", "", {5, 5, 290, 136}},
                                              {101, PushButton, "PSHDRUCKEN", "&Drucken", {5, 149, 60, 15}},
                                              {102, PushButton, "PSHCANCEL", "&Abbrechen", {235, 149, 60, 15}}}};
VZ_REGISTER_TEMPLATE(DLGAUSDRUCKWAHL_VO);

}  // namespace vz::resources
