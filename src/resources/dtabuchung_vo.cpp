/*
 * Lays out the resizable bookings window: a sort button with the current order as its caption and
 * a supplier button on top, a grid filling the middle, and a row of action buttons along the
 * bottom. Hilfe stays at the left, while the other eight buttons follow the bottom-right corner, 2
 * units apart.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The bookings of one account: the sort order and the suppliers above, the grid, the buttons below.
const gui::DialogTemplate DTABUCHUNG_VO{
    "DTABUCHUNG_VO",
    {10, 10, 520, 252},
    "Buchungen",
    {"MS Shell Dlg", 8},
    Resizable,
    {
        {100, FixedText, "FIXEDTEXT1", "Aktuelle Sortierung:", {4, 7, 72, 10}},
        {101, PushButton, "PSHSORTIER", "Buchungsdatum", {78, 4, 70, 14}},
        {102, PushButton, "PSHLIEFERANTEN", "L&ieferanten", {462, 4, 54, 14}, FollowRight},
        {103, Grid, "BBUCHUNG", "", {4, 22, 512, 206}, Fill},
        {104, PushButton, "PSHHILFE", "Hilfe", {4, 234, 40, 14}, FollowBottom},
        {105, PushButton, "PSHSUMME", "Su&mmen", {88, 234, 50, 14}, FollowBottomRight},
        {106, PushButton, "PSHUMBUCHEN", "&Umbuchen", {140, 234, 50, 14}, FollowBottomRight},
        {107, PushButton, "PSHINVENTAR", "&Inventarisieren", {192, 234, 64, 14}, FollowBottomRight},
        {108, PushButton, "PSHKILL", "&Löschen", {258, 234, 50, 14}, FollowBottomRight},
        {109, PushButton, "PSHDRUCKEN", "&Drucken", {310, 234, 50, 14}, FollowBottomRight},
        {110, PushButton, "PSHEDIT", "&Bearbeiten", {362, 234, 50, 14}, FollowBottomRight},
        {111, PushButton, "PSHNEU", "&Neu", {414, 234, 50, 14}, FollowBottomRight},
        {112, PushButton, "PSHCLOSE", "&Schließen", {466, 234, 50, 14}, FollowBottomRight},
    }};
// The bottom-right row ends at 516 (466 + 50), which is the grid's right edge (4 + 512).
// Inventarisieren is 64 wide where its neighbours are 50, so the row is not evenly stepped.
VZ_REGISTER_TEMPLATE(DTABUCHUNG_VO);

}  // namespace vz::resources
