// The stand-in window of the main window tests.
#include "platform/gui/dialogtemplate.h"

namespace vz::test {
using namespace vz::gui::dlg;

const gui::DialogTemplate testProbe{"testProbe", {0, 0, 160, 80},
                                    "Probe",     {"MS Shell Dlg", 8},
                                    Resizable,   {{100, FixedText, "FTTEXT", "Fenster", {7, 7, 100, 10}}}};
VZ_REGISTER_TEMPLATE(testProbe);

}  // namespace vz::test

namespace vz::test {
using namespace vz::gui::dlg;

// A list window with a grid, as the own-printouts window has one.
const gui::DialogTemplate testGridWindow{"testGridWindow", {0, 0, 300, 150},
                                         "Liste",          {"MS Shell Dlg", 8},
                                         Resizable,        {{100, Grid, "BROWSER", "", {3, 3, 294, 144}, Fill}}};
VZ_REGISTER_TEMPLATE(testGridWindow);

}  // namespace vz::test
