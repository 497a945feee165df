/*
 * Offers six inventory printouts as radio buttons in a titled group, a check box that limits the
 * printout by purchase date, and Hilfe, OK as the default, and Abbruch. The radio rows step by 13
 * from y 14, so the sixth ends at 79 + 11 = 90, inside the group's bottom at 98. The check box has
 * its own frame from y 102 to 128.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The inventory's six printouts.
const gui::DialogTemplate dlgInvDruck_vo{
    "dlgInvDruck_vo",
    {0, 0, 220, 170},
    "Inventar-Druck",
    {"MS Shell Dlg", 8},
    0,
    {{100, RadioButtonGroup, "RBGINVDRUCK", "Bitte Druck wählen", {5, 2, 210, 96}},
     {101, RadioButton, "RBD1", "Fachbereichs-Druck / Lehrer", {13, 14, 195, 11}},
     {102, RadioButton, "RBD2", "Fachbereichs-Druck / Gesamt", {13, 27, 195, 11}},
     {103, RadioButton, "RBD3", "Gesamtausdruck", {13, 40, 195, 11}},
     {104, RadioButton, "RBD4", "Wertabhängiger Ausdruck", {13, 53, 195, 11}},
     {105, RadioButton, "RBD5", "Ausgeschiedenes Inventar ausdrucken", {13, 66, 195, 11}},
     {106, RadioButton, "RBD6", "Ausdruck nach Standort", {13, 79, 195, 11}},
     {107, GroupBox, "FRM1", "", {5, 102, 210, 26}},
     {108, CheckBox, "CHKGRENZE", "Ausdruck zeitlich eingrenzen (Kaufdatum)", {13, 111, 195, 11}},
     {109, PushButton, "PSHHILFE", "&Hilfe", {5, 136, 60, 15}},
     {110, PushButton, "PSHOK", "&OK", {80, 136, 60, 15}, DefaultButton},
     {111, PushButton, "PSHCANCEL", "&Abbruch", {155, 136, 60, 15}}}};
VZ_REGISTER_TEMPLATE(dlgInvDruck_vo);

}  // namespace vz::resources
