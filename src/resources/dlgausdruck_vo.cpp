/*
 * Asks for standard printout, own printout or cancel through three 50-wide buttons, Standard being
 * the default. They sit at x 13, 68 and 123, so the last ends at 173, inside the frame's right
 * edge at 181.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// Standard printout or own printout.
const gui::DialogTemplate DLGAUSDRUCK_VO{
    "DLGAUSDRUCK_VO",
    {0, 0, 186, 70},
    "Abfrage",
    {"MS Shell Dlg", 8},
    0,
    {{100, GroupBox, "GROUPBOX1", "", {5, 2, 176, 62}},
     {101, FixedText, "FIXEDTEXT1", "Bitte wählen Sie die Art des Ausdrucks:", {13, 14, 160, 10}, NoWrap},
     {102, PushButton, "PSHSTANDARD", "&Standard", {13, 40, 50, 14}, DefaultButton},
     {103, PushButton, "PSHEIGENE", "&Eigene", {68, 40, 50, 14}},
     {104, PushButton, "PSHCANCEL", "&Abbruch", {123, 40, 50, 14}}}};
VZ_REGISTER_TEMPLATE(DLGAUSDRUCK_VO);

}  // namespace vz::resources
