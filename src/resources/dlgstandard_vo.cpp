/*
 * Holds two templates: a list window with a grid of standard bookings above Löschen, Neu,
 * Übernehmen and Abbrechen, and a small form for one new booking with recipient, service, amount
 * and buyer. The recipient is picked from a sorted, scrolling combo box, and the amount field is
 * right-aligned.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The standard bookings of an account; the order of the controls is the order in which Tab moves.
const gui::DialogTemplate dlgStandard_vo{"dlgStandard_vo",
                                         {0, 0, 380, 190},
                                         "Standardbuchungen",
                                         {"MS Shell Dlg", 8},
                                         0,
                                         {
                                             {100, PushButton, "PSHNEU2", "&Neu", {198, 170, 56, 14}},
                                             {101, PushButton, "PSHOK", "&Übernehmen", {258, 170, 56, 14}},
                                             {102, PushButton, "PSHCANCEL", "&Abbrechen", {318, 170, 56, 14}},
                                             {103, Grid, "BSTANDARD", "", {6, 6, 368, 158}},
                                             {104, PushButton, "PSHKILL2", "&Löschen", {138, 170, 56, 14}},
                                         }};
// The controls are listed out of screen order: the three right-hand buttons come first, then the
// grid, and Löschen (id 104) comes last although it sits leftmost at x 138. The four 56-wide
// buttons start at 138, 198, 258 and 318, so the last one ends at 374, the grid's right edge (6 +
// 368).
VZ_REGISTER_TEMPLATE(dlgStandard_vo);

// A new standard booking.
const gui::DialogTemplate dlgStandardNeu_vo{
    "dlgStandardNeu_vo",
    {0, 0, 220, 110},
    "Neue Standardbuchung",
    {"MS Shell Dlg", 8},
    0,
    {
        {100, GroupBox, "GROUPBOX1", "", {6, 4, 208, 82}},
        {101, FixedText, "TXT1", "Empfänger", {14, 16, 50, 10}},
        {102, ComboBox, "CMBLIEFERANT", "", {70, 14, 130, 60}, Sorted | VScroll},
        {103, FixedText, "TXT2", "Leistung", {14, 34, 50, 10}},
        {104, SingleLineEdit, "SLELEISTUNG", "", {70, 32, 100, 12}},
        {105, FixedText, "TXT3", "Betrag", {14, 52, 50, 10}},
        {106, SingleLineEdit, "SLEBETRAG", "", {70, 50, 64, 12}, AlignRight},
        {107, FixedText, "TXT7", "Einkäufer", {14, 70, 50, 10}},
        {108, SingleLineEdit, "SLEKAEUFER", "", {70, 68, 30, 12}},
        {109, PushButton, "PSHOK", "&OK", {110, 92, 50, 14}},
        {110, PushButton, "PSHCANCEL", "&Abbruch", {164, 92, 50, 14}},
    }};
// In the new-booking form the rows are 18 units apart (14, 32, 50, 68), and neither button is
// marked as the default.
VZ_REGISTER_TEMPLATE(dlgStandardNeu_vo);

}  // namespace vz::resources
