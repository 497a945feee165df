/*
 * Defines a progress window with no system menu and no buttons: a centred text area above a
 * progress bar.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The text runs from y 6 to 41, room for several centred lines above the bar at 48.
const gui::DialogTemplate ProgresWin{"ProgresWin",
                                     {128, 120, 246, 60},
                                     "Dialog Caption",
                                     {"MS Shell Dlg", 8},
                                     NoSysMenu,
                                     {
                                         {100, ProgressBar, "PROGRESSBAR1", "", {6, 48, 232, 8}},
                                         {101, FixedText, "THEFIXEDTEXT1", "Fixed Text", {4, 6, 238, 35}, AlignCenter},
                                     }};
VZ_REGISTER_TEMPLATE(ProgresWin);

}  // namespace vz::resources
