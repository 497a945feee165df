/*
 * Defines the booking journal dialog as one constant, resizable template and registers it under
 * its own name. Each control entry reads as id, kind, name, text, then a rectangle as x, y, width
 * and height, with optional flags and font after that. The numbers bear this out: the grid's 4 +
 * 462 = 466 leaves a margin of 4 inside the width of 470.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The booking journal: sort order and selection above, the bookings in a grid, the buttons below.
const gui::DialogTemplate dtaJournal_vo{
    "dtaJournal_vo",
    {10, 10, 470, 252},
    "Buchungsjournal",
    {"MS Shell Dlg", 8},
    Resizable,
    {
        {100, FixedText, "FIXEDTEXT1", "Aktuelle Sortierung:", {4, 6, 72, 10}, NoWrap},
        {101, PushButton, "PSHSORTIER", "Buchungsdatum", {78, 4, 80, 14}},
        {102, FixedText, "FIXEDTEXT2", "Selektion:", {300, 6, 40, 10}, NoWrap | FollowRight},
        {103, FixedText, "TXTSELEKTION", "keine", {342, 6, 124, 10}, NoWrap | FollowRight, {"MS Sans Serif", 8, true}},
        {104, Grid, "BJOURNAL", "", {4, 22, 462, 206}, Fill},
        {105, PushButton, "PSHHILFE", "&Hilfe", {4, 234, 50, 14}, FollowBottom},
        {106, PushButton, "PSHEXCEL", "Excel-Export", {250, 234, 56, 14}, FollowBottomRight},
        {107, PushButton, "PSHDRUCKEN", "&Drucken", {310, 234, 50, 14}, FollowBottomRight},
        {108, PushButton, "PSHSUMME", "Su&mmen", {364, 234, 50, 14}, FollowBottomRight},
        {109, PushButton, "PSHCLOSE", "&Schließen", {416, 234, 50, 14}, FollowBottomRight},
    }};
// The grid ends at 22 + 206 = 228, so the button row at 234 sits 6 below it and ends 4 short of
// the height of 252.
VZ_REGISTER_TEMPLATE(dtaJournal_vo);

}  // namespace vz::resources
