/*
 * Defines a general input dialog and registers it by name: one prompt line, one edit field, and Ok
 * and Cancel, with Ok as the default button.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The edit starts at y 18, where the prompt from 6 + 12 ends. The buttons span 40 to 153, leaving
// margins of 40 and 39 in the width of 192.
const gui::DialogTemplate UtlInputDlg{"UtlInputDlg",
                                      {57, 38, 192, 59},
                                      "Caption",
                                      {"MS Sans Serif", 8},
                                      0,
                                      {{103, FixedText, "PROMPTTEXT", "Prompt", {6, 6, 180, 12}},
                                       {100, SingleLineEdit, "VALUETEXT", "", {6, 18, 180, 12}},
                                       {101, PushButton, "OKPB", "Ok", {40, 43, 53, 12}, DefaultButton},
                                       {102, PushButton, "CANCELPB", "Cancel", {100, 43, 53, 12}}}};
VZ_REGISTER_TEMPLATE(UtlInputDlg);

}  // namespace vz::resources
