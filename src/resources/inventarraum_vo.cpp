/*
 * Defines the location definitions dialog as a resizable template and registers it by name. Five
 * buttons stack 18 apart at x 180 with FollowRight. Schließen alone sits at the bottom with
 * FollowBottomRight.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The rooms: a grid on the left, the buttons in a column on its right.
const gui::DialogTemplate InventarRaum_vo{
    "InventarRaum_vo",
    {0, 0, 236, 180},
    "Inventar: Standortdefinitionen",
    {"MS Shell Dlg", 8},
    Resizable,
    {
        {100, Grid, "BINVRAUM", "", {4, 4, 168, 172}, Fill},
        {101, PushButton, "PSHNEU", "&Neu", {180, 4, 52, 14}, FollowRight},
        {102, PushButton, "PSHAENDERN", "&Ändern", {180, 22, 52, 14}, FollowRight},
        {103, PushButton, "PSHKILL", "&Löschen", {180, 40, 52, 14}, FollowRight},
        {104, PushButton, "PSHDRUCKEN", "&Drucken", {180, 58, 52, 14}, FollowRight},
        {105, PushButton, "PSHHILFE", "&Hilfe", {180, 76, 52, 14}, FollowRight},
        {106, PushButton, "PSHCLOSE", "&Schließen", {180, 162, 52, 14}, FollowBottomRight},
    }};
// Schließen ends at 162 + 14 = 176, level with the grid's bottom at 4 + 172. The column spans 180
// to 232 inside the width of 236.
VZ_REGISTER_TEMPLATE(InventarRaum_vo);

}  // namespace vz::resources
