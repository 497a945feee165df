/*
 * Lays out a resizable list window: a grid that fills it, and buttons for help, printing the
 * marked entry, adding, deleting the marked entry and closing.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The own printout definitions.
const gui::DialogTemplate DTAAUSDRUCKE_VO{
    "DTAAUSDRUCKE_VO",
    {0, 0, 400, 200},
    "Eigene Ausdrucke (Reports)",
    {"MS Shell Dlg", 8},
    Resizable,
    {{100, Grid, "AUSDRUCKEBROWSER", "", {3, 3, 394, 174}, Fill},
     {101, PushButton, "PSHHILFE", "&Hilfe", {3, 181, 60, 15}, FollowBottom},
     {102, PushButton, "PSHDRUCKEN", "&Drucken", {106, 181, 60, 15}, FollowBottom, {}, "Markierter Report ausdrucken"},
     {103, PushButton, "PSHNEU", "&Neu", {170, 181, 60, 15}, FollowBottom, {}, "Neuen Report einfügen"},
     {104, PushButton, "PSHKILL", "&Löschen", {234, 181, 60, 15}, FollowBottom, {}, "Markierten Report löschen"},
     {105, PushButton, "PSHCLOSE", "&Schließen", {337, 181, 60, 15}, FollowBottomRight, {}, "Fenster schließen"}}};
// All buttons follow the bottom edge, and Schließen also follows the right one. Hilfe (3 to 63)
// and Drucken (106) are 43 units apart, as are Löschen's end (294) and Schließen (337).
VZ_REGISTER_TEMPLATE(DTAAUSDRUCKE_VO);

}  // namespace vz::resources
