/*
 * Lays out a progress window: a status line, a right-aligned percentage and a progress bar, with
 * an Abort button to their right.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// TXTAVI starts hidden and empty; the percent label ends at x 139 (118 + 21), the same right edge
// as the bar (8 + 131).
const gui::DialogTemplate dlgProgress_vo{
    "dlgProgress_vo",
    {17, 25, 203, 71},
    "Feedback",
    {"MS Shell Dlg", 8},
    NoSysMenu,
    {
        {100, FixedText, "TXTAVI", "", {8, 2, 186, 34}, Hidden},
        {101, FixedText, "TXTFEEDBACK", "...", {8, 41, 105, 10}, NoWrap},
        {102, FixedText, "TXTPERCENT", "99 %", {118, 41, 21, 10}, AlignRight | NoWrap},
        {103, ProgressBar, "BARFEEDBACK", "", {8, 54, 131, 8}, 0, {}, "Laufbalken 1-100%"},
        {104, PushButton, "PSHCANCEL", "&Abbruch", {152, 51, 42, 11}, 0, {}, "Abbruch des Prozesses [Esc]"},
    }};
VZ_REGISTER_TEMPLATE(dlgProgress_vo);

}  // namespace vz::resources
