/*
 * Sets a new number length: the current length in a read-only field and the new one in an editable
 * field, inside a frame. Below are a "?" help button, OK and Abbruch, none marked default. Both
 * fields are 30 wide at x 100, at y 12 and 30. The buttons end at 29, 100 and 165, the last
 * matching the frame's right edge, 5 + 160.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The archive-number length of every subject.
const gui::DialogTemplate dlgNummerNeu_vo{"dlgNummerNeu_vo",
                                          {0, 0, 170, 82},
                                          "Festlegung der Nummernlänge",
                                          {"MS Shell Dlg", 8},
                                          0,
                                          {{100, GroupBox, "FRM1", "", {5, 2, 160, 50}},
                                           {101, FixedText, "TXT2", "Jetzige Länge", {13, 14, 70, 10}, NoWrap},
                                           {102, SingleLineEdit, "SLENRALT", "", {100, 12, 30, 12}, ReadOnly},
                                           {103, FixedText, "TXT1", "Neue Länge", {13, 32, 70, 10}, NoWrap},
                                           {104, SingleLineEdit, "SLENRNEU", "", {100, 30, 30, 12}},
                                           {105, PushButton, "PSHHILFE", "?", {5, 60, 24, 15}},
                                           {106, PushButton, "PSHOK", "&OK", {45, 60, 55, 15}},
                                           {107, PushButton, "PSHCANCEL", "&Abbruch", {110, 60, 55, 15}}}};
VZ_REGISTER_TEMPLATE(dlgNummerNeu_vo);

}  // namespace vz::resources
