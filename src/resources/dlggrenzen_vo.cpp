/*
 * Asks for a date range for the inventory printout: two explanation lines, a Von field and a Bis
 * field, then OK and Abbruch, neither marked default. The 25-wide labels start at x 13 and end at
 * 38. The 60-wide fields begin right after them, at x 40.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A range of two dates.
const gui::DialogTemplate dlgGrenzen_vo{
    "dlgGrenzen_vo",
    {0, 0, 190, 100},
    "Ausdruck Inventar",
    {"MS Shell Dlg", 8},
    0,
    {{100, GroupBox, "FRM1", "", {5, 2, 180, 72}},
     {101, FixedText, "TXT1", "Durch die Eingabe zweier Datumsangaben", {13, 12, 165, 10}, NoWrap},
     {102, FixedText, "TXT2", "können Sie den Ausdruck begrenzen.", {13, 22, 165, 10}, NoWrap},
     {103, FixedText, "TXT3", "Von:", {13, 40, 25, 10}, NoWrap},
     {104, SingleLineEdit, "SLEVON", "", {40, 38, 60, 12}},
     {105, FixedText, "TXT4", "Bis:", {13, 56, 25, 10}, NoWrap},
     {106, SingleLineEdit, "SLEBIS", "", {40, 54, 60, 12}},
     {107, PushButton, "PSHOK", "&OK", {5, 80, 55, 14}},
     {108, PushButton, "PSHCANCEL", "&Abbruch", {130, 80, 55, 14}}}};
VZ_REGISTER_TEMPLATE(dlgGrenzen_vo);

}  // namespace vz::resources
