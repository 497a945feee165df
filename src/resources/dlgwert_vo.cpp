/*
 * Lays out a value prompt: a question split over two lines, an edit field followed by a "Euro"
 * label, and OK and Abort buttons.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The unit value from which the inventory printout starts.
const gui::DialogTemplate dlgWert_vo{
    "dlgWert_vo",
    {0, 0, 190, 92},
    "Wertabhängiger Ausdruck",
    {"MS Shell Dlg", 8},
    0,
    {{100, GroupBox, "GROUPBOX1", "", {5, 2, 180, 64}},
     {102, FixedText, "TXT1", "Bitte geben Sie den Wert ein, ab", {13, 12, 165, 10}, NoWrap},
     {103, FixedText, "TXT2", "dem der Ausdruck erfolgen soll:", {13, 22, 165, 10}, NoWrap},
     {104, SingleLineEdit, "SLEWERT", "", {13, 42, 70, 12}},
     {101, FixedText, "FIXEDTEXT2", "Euro", {88, 44, 30, 10}, NoWrap},
     {105, PushButton, "PSHOK", "&OK", {5, 72, 55, 14}},
     {106, PushButton, "PSHCANCEL", "&Abbruch", {130, 72, 55, 14}}}};
// The two question lines are NoWrap and 10 units apart. The edit field has no AlignRight, unlike
// the amount fields in the booking forms.
VZ_REGISTER_TEMPLATE(dlgWert_vo);

}  // namespace vz::resources
