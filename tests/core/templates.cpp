// The stand-in window of the main window tests.
#include "platform/gui/dialogtemplate.h"

namespace vz::test {
using namespace vz::gui::dlg;

const gui::DialogTemplate testProbe{"testProbe", {0, 0, 160, 80},
                                    "Probe",     {"MS Shell Dlg", 8},
                                    Resizable,   {{100, FixedText, "FTTEXT", "Fenster", {7, 7, 100, 10}}}};
VZ_REGISTER_TEMPLATE(testProbe);

}  // namespace vz::test
