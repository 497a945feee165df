/*
 * Lays out a three-way choice with no caption: a radio group titled "Suchen nach..." offering
 * title keyword, subject or number, above a default OK button and Abort.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// What the inventory search looks for.
const gui::DialogTemplate dlgSuchWahl_vo{"dlgSuchWahl_vo",
                                         {0, 0, 150, 88},
                                         "",
                                         {"MS Shell Dlg", 8},
                                         0,
                                         {{100, RadioButtonGroup, "RBGSUCHWAHL", "Suchen nach...", {5, 2, 140, 58}},
                                          {101, RadioButton, "RBD1", "Stichwort im Titel", {13, 14, 120, 11}},
                                          {102, RadioButton, "RBD2", "Fach", {13, 28, 120, 11}},
                                          {103, RadioButton, "RBD3", "Nummer", {13, 42, 120, 11}},
                                          {104, PushButton, "PSHOK", "&OK", {5, 66, 60, 15}, DefaultButton},
                                          {105, PushButton, "PSHCANCEL", "&Abbruch", {85, 66, 60, 15}}}};
// Unlike the other radio groups in this set, no radio here carries the Group flag. The three
// radios are 14 units apart (14, 28, 42) and 120 wide inside the 140-wide group.
VZ_REGISTER_TEMPLATE(dlgSuchWahl_vo);

}  // namespace vz::resources
