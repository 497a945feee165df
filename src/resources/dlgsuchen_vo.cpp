/*
 * Lays out a search prompt: a "Suche nach:" label and one edit field inside a frame, with a
 * default "Gehe zu" button and Abort below.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A search text; the caller sets the caption.
const gui::DialogTemplate DLGSUCHEN_VO{"DLGSUCHEN_VO",
                                       {0, 0, 220, 66},
                                       "Suchen",
                                       {"MS Shell Dlg", 8},
                                       0,
                                       {
                                           {100, GroupBox, "FRM1", "", {6, 4, 208, 32}},
                                           {101, SingleLineEdit, "SLESUCHE", "", {62, 15, 144, 12}},
                                           {102, FixedText, "TXT1", "Suche nach:", {14, 17, 46, 10}},
                                           {103, PushButton, "PSHOK", "&Gehe zu", {110, 44, 50, 14}, DefaultButton},
                                           {104, PushButton, "PSHCANCEL", "&Abbruch", {164, 44, 50, 14}},
                                       }};
// The edit field is listed before its label, so it gets id 101 and the label 102. The label is 46
// wide and ends at x 60, and the field starts 2 units further, at 62.
VZ_REGISTER_TEMPLATE(DLGSUCHEN_VO);

}  // namespace vz::resources
