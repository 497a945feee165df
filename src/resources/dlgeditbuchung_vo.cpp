/*
 * Lays out the booking editor. The left column pairs labels with edit fields in rows 18 apart, at
 * y 15, 33, 51, 69 and 87. The buyer field and the recipient combo box stand on the right, and OK
 * and Abbruch sit below the frame. The IDs skip 108 and 116. The sorted, scrolling combo box is 46
 * high from y 67, so it ends at 113, inside the frame's bottom at 4 + 112 = 116.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A booking changed: the seven fields of a booking in two columns; the order of the controls is the
// order in which Tab moves through them.
const gui::DialogTemplate dlgEditBuchung_vo{
    "dlgEditBuchung_vo",
    {0, 0, 300, 144},
    "Buchung bearbeiten",
    {"MS Shell Dlg", 8},
    0,
    {
        {100, GroupBox, "FRM1", "", {6, 4, 288, 112}},
        {101, FixedText, "TXT4", "Buchungsdatum", {14, 17, 58, 10}},
        {102, SingleLineEdit, "SLEBUCHDATUM", "", {76, 15, 64, 12}},
        {103, FixedText, "TXT7", "Einkäufer", {190, 17, 40, 10}},
        {104, SingleLineEdit, "SLEKAEUFER", "", {234, 15, 30, 12}},
        {105, FixedText, "TXT2", "Leistung", {14, 35, 58, 10}},
        {106, SingleLineEdit, "SLELEISTUNG", "", {76, 33, 104, 12}},
        {107, FixedText, "TXT3", "Betrag", {14, 53, 28, 10}},
        {109, SingleLineEdit, "SLEBETRAG", "", {76, 51, 64, 12}, AlignRight},
        {110, FixedText, "TXT5", "Rechnungsdatum", {14, 71, 58, 10}},
        {111, SingleLineEdit, "SLERECHNDATUM", "", {76, 69, 64, 12}},
        {112, FixedText, "TXT1", "Empfänger", {190, 55, 60, 10}},
        {113, ComboBox, "CMBLIEFERANT", "", {190, 67, 96, 46}, Sorted | VScroll},
        {114, FixedText, "TXT6", "Rechnungs-Nr", {14, 89, 58, 10}},
        {115, SingleLineEdit, "SLERECHNNR", "", {76, 87, 80, 12}},
        {117, PushButton, "PSHOK", "&OK", {190, 124, 50, 14}},
        {118, PushButton, "PSHCANCEL", "&Abbruch", {244, 124, 50, 14}},
    }};
VZ_REGISTER_TEMPLATE(dlgEditBuchung_vo);

}  // namespace vz::resources
