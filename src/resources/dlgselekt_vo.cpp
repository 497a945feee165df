/*
 * Lays out a four-way choice: a radio group titled "Selektion wählen" holding four stacked radios,
 * the first of which starts the group, above OK and Abort.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// Three choices whose captions the caller sets, and "Selektion aufheben".
const gui::DialogTemplate DLGSELEKT_VO{"DLGSELEKT_VO",
                                       {0, 0, 200, 110},
                                       "Selektion",
                                       {"MS Shell Dlg", 8},
                                       0,
                                       {
                                           {100, RadioButtonGroup, "RBGSELEKTION", "Selektion wählen", {6, 4, 188, 78}},
                                           {101, RadioButton, "RBDWAHL1", "Wahl1", {14, 16, 172, 12}, Group},
                                           {102, RadioButton, "RBDWAHL2", "Wahl1", {14, 30, 172, 12}},
                                           {103, RadioButton, "RBDWAHL3", "Wahl1", {14, 44, 172, 12}},
                                           {104, RadioButton, "RBDWAHL4", "Selektion aufheben", {14, 58, 172, 12}},
                                           {105, PushButton, "PSHOK", "&OK", {90, 90, 50, 14}},
                                           {106, PushButton, "PSHCANCEL", "&Abbruch", {144, 90, 50, 14}},
                                       }};
// The first three radios all carry the caption "Wahl1" here. The radios are 14 units apart (16,
// 30, 44, 58) and span x 14 to 186, leaving 8 units on each side inside the 188-wide frame.
VZ_REGISTER_TEMPLATE(DLGSELEKT_VO);

}  // namespace vz::resources
