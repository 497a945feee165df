/*
 * Defines the supplier list dialog as a resizable template and registers it by name. Hilfe stands
 * alone at the left with FollowBottom. The other six buttons are packed to the right, 52 apart
 * from x 156 to 416, so they end at 466, which is 4 inside the width of 470.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The suppliers: one grid, the buttons below.
const gui::DialogTemplate dtaLieferant_vo{
    "dtaLieferant_vo",
    {10, 10, 470, 240},
    "Lieferanten",
    {"MS Shell Dlg", 8},
    Resizable,
    {
        {100, Grid, "BLIEFERANT", "", {4, 4, 462, 210}, Fill},
        {101, PushButton, "PSHHILFE", "&Hilfe", {4, 220, 50, 14}, FollowBottom},
        {102, PushButton, "PSHSUCHEN", "S&uchen", {156, 220, 50, 14}, FollowBottomRight},
        {103, PushButton, "PSHKILL", "&Löschen", {208, 220, 50, 14}, FollowBottomRight},
        {104, PushButton, "PSHDRUCKEN", "&Drucken", {260, 220, 50, 14}, FollowBottomRight},
        {105, PushButton, "PSHNEU", "&Neu", {312, 220, 50, 14}, FollowBottomRight},
        {106, PushButton, "PSHEDIT", "&Bearbeiten", {364, 220, 50, 14}, FollowBottomRight},
        {107, PushButton, "PSHCLOSE", "&Schließen", {416, 220, 50, 14}, FollowBottomRight},
    }};
// The grid ends at 4 + 210 = 214, and the buttons run from 220 to 234, inside the height of 240.
VZ_REGISTER_TEMPLATE(dtaLieferant_vo);

}  // namespace vz::resources
