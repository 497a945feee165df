/*
 * Lays out a one-line text prompt: a prompt label and an edit field inside a frame, with OK as the
 * default button and Abort below.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A one-line text question; the caller sets caption and prompt.
const gui::DialogTemplate dlgText_vo{"dlgText_vo",
                                     {0, 0, 200, 76},
                                     "Abfrage Text",
                                     {"MS Shell Dlg", 8},
                                     0,
                                     {{100, GroupBox, "GROUPBOX1", "", {5, 2, 190, 44}},
                                      {101, FixedText, "TXTANZEIGE", "Bitte geben Sie ein:", {13, 12, 170, 10}, NoWrap},
                                      {102, SingleLineEdit, "SLETEXT", "", {13, 26, 174, 12}},
                                      {103, PushButton, "PSHOK", "&OK", {5, 54, 60, 15}, DefaultButton},
                                      {104, PushButton, "PSHCANCEL", "&Abbruch", {135, 54, 60, 15}}}};
// The prompt label is NoWrap and 170 wide, so a longer prompt is not carried onto a second line.
// The edit field below it spans 174 units.
VZ_REGISTER_TEMPLATE(dlgText_vo);

}  // namespace vz::resources
