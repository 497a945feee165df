/*
 * Offers three definitions, Fächer, Standorte and Inventars-Art, as radio buttons in a titled
 * group, with OK and Abbruch below. The buttons step by 14 from y 14, so the third ends at 53,
 * inside the group's bottom at 60.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// Which definitions of the inventory to keep.
const gui::DialogTemplate dlgDefWahl_vo{
    "dlgDefWahl_vo",
    {0, 0, 150, 88},
    "Inventar: Definitionen",
    {"MS Shell Dlg", 8},
    0,
    {{100, RadioButtonGroup, "RBG1", "Gewünschte Definition wählen", {5, 2, 140, 58}},
     {101, RadioButton, "RBD1", "Fächer", {13, 14, 120, 11}},
     {102, RadioButton, "RBD2", "Standorte", {13, 28, 120, 11}},
     {103, RadioButton, "RBD3", "Inventars-Art", {13, 42, 120, 11}},
     {104, PushButton, "PSHOK", "&OK", {5, 66, 60, 15}},
     {105, PushButton, "PSHCANCEL", "&Abbruch", {85, 66, 60, 15}}}};
VZ_REGISTER_TEMPLATE(dlgDefWahl_vo);

}  // namespace vz::resources
