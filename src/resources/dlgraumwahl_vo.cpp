/*
 * Lays out a picker: a sorted list box that covers most of a 140 by 150 window, with OK as the
 * default button and Abort below it.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// Picks a room for the printout by location.
const gui::DialogTemplate dlgRaumWahl_vo{"dlgRaumWahl_vo",
                                         {0, 0, 140, 150},
                                         "Standortwahl",
                                         {"MS Shell Dlg", 8},
                                         0,
                                         {{100, ListBox, "LSTRAUM", "", {5, 5, 130, 118}, Sorted},
                                          {101, PushButton, "PSHOK", "&OK", {5, 130, 60, 15}, DefaultButton},
                                          {102, PushButton, "PSHCANCEL", "&Abbruch", {75, 130, 60, 15}}}};
// The buttons start at y 130, 7 units below the list's bottom edge at 123 (5 + 118).
VZ_REGISTER_TEMPLATE(dlgRaumWahl_vo);

}  // namespace vz::resources
