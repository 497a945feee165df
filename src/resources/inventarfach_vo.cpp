/*
 * Defines the subject definitions dialog as a resizable template and registers it by name. The
 * buttons from ? to Drucken carry FollowBottom and step 54 apart from x 34. Only Schließen takes
 * FollowBottomRight, at 338 = 392 − 4 − 50.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The subject definitions: the subjects in a grid, the buttons in one row below it.
const gui::DialogTemplate InventarFach_vo{
    "InventarFach_vo",
    {0, 0, 392, 200},
    "Inventar: Fächerdefinitionen",
    {"MS Shell Dlg", 8},
    Resizable,
    {
        {100, Grid, "BINVFACH", "", {4, 4, 384, 172}, Fill},
        {101, PushButton, "PSHHILFE", "?", {4, 182, 24, 14}, FollowBottom},
        {102, PushButton, "PSHNEU", "Neu", {34, 182, 50, 14}, FollowBottom},
        {103, PushButton, "PSHAENDERN", "Ändern", {88, 182, 50, 14}, FollowBottom},
        {104, PushButton, "PSHNUMMER", "Nummer", {142, 182, 50, 14}, FollowBottom},
        {105, PushButton, "PSHKILL", "Löschen", {196, 182, 50, 14}, FollowBottom},
        {106, PushButton, "PSHDRUCKEN", "Drucken", {250, 182, 50, 14}, FollowBottom},
        {107, PushButton, "PSHCLOSE", "Schließen", {338, 182, 50, 14}, FollowBottomRight},
    }};
// The grid ends at 4 + 172 = 176, and the button row from 182 to 196 leaves 4 below it in the
// height of 200.
VZ_REGISTER_TEMPLATE(InventarFach_vo);

}  // namespace vz::resources
