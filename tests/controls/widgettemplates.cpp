// The dialog of the widget tests: one field of each kind and two buttons.
#include "platform/gui/dialogtemplate.h"

namespace vz::test {

using namespace vz::gui::dlg;

// Ids 101 to 108 are the ones FieldsDialog expects, and testControls is the name FieldsDialog
// passes to DialogWindow. The second coordinate of the six edit fields steps by 16, from 8 to 88,
// and both buttons share the first coordinate 150.
const gui::DialogTemplate testControls{"testControls",
                                       {0, 0, 220, 150},
                                       "Felder",
                                       {"MS Shell Dlg", 8},
                                       0,
                                       {
                                           {101, SingleLineEdit, "SLENAME", "", {10, 8, 100, 12}},
                                           {102, SingleLineEdit, "SLEBETRAG", "", {10, 24, 60, 12}},
                                           {103, SingleLineEdit, "SLEDATUM", "", {10, 40, 70, 12}},
                                           {104, SingleLineEdit, "SLEMENGE", "", {10, 56, 60, 12}},
                                           {105, SingleLineEdit, "SLEDATUM2", "", {10, 72, 60, 12}},
                                           {106, SingleLineEdit, "SLERECHNER", "", {10, 88, 70, 12}},
                                           {107, PushButton, "PSHOK", "OK", {150, 8, 50, 14}},
                                           {108, PushButton, "PSHCANCEL", "Abbruch", {150, 26, 50, 14}},
                                       }};
// Registered under its name, so that the DialogWindow in FieldsDialog, built with u"testControls",
// can find it.
VZ_REGISTER_TEMPLATE(testControls);

// A master-data window with one control named after a field.
const gui::DialogTemplate testDtaWindow{"testDtaWindow",
                                        {0, 0, 120, 30},
                                        "Fächer",
                                        {"MS Shell Dlg", 8},
                                        0,
                                        {{101, SingleLineEdit, "FACH", "", {10, 8, 100, 12}}}};
// Registered the same way. Its only control carries id 101, like the first field of testControls.
VZ_REGISTER_TEMPLATE(testDtaWindow);

}  // namespace vz::test
