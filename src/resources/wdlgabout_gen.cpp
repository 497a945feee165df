/*
 * Describes the about box as one constant dialog template: caption, rectangle and dialog font
 * first, then nine controls, each given as id, kind, name, starting text, rectangle, style flags
 * and, for some, a font of its own. Only the application name uses a larger bold font, and the OK
 * button is the default button.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The about box: program, version, build date, the maker's notice and the school.
const gui::DialogTemplate wdlgAbout_GEN{
    "wdlgAbout_GEN",
    {32, 40, 248, 158},
    "Über VU-ZIRE",
    {"MS Shell Dlg", 8},
    0,
    {
        {100, FixedText, "FTAPPLICATION", "ProgrammName", {44, 7, 194, 16}, NoPrefix, {"MS Sans Serif", 11, true}},
        {101, FixedText, "FTVERSION", "Version 0.0", {46, 22, 210, 12}, NoPrefix},
        {107, FixedText, "CERSTELLUNG", "Fixed Text", {46, 32, 70, 12}, NoPrefix},
        {102, FixedText, "FTCOPYRIGHT", "", {46, 45, 188, 11}, NoPrefix},
        {109, GroupBox, "", "", {43, 76, 183, 49}},
        {104,
         FixedText,
         "FTORGANIZATION",
         "unbekannte Organisation",
         {46, 85, 174, 11},
         NoPrefix,
         {"MS Sans Serif", 8}},
        {108, FixedText, "FTORT", "Ort:", {46, 97, 167, 13}, NoPrefix, {"MS Sans Serif", 8}},
        {105, PushButton, "PBOK", "Ok", {173, 132, 53, 16}, DefaultButton},
        {106, FixedIcon, "", "AppIcon1", {12, 8, 21, 20}},
    }};
// The name string inside the template is the same as the variable's name, and the whole template
// object is passed to the registration macro.
VZ_REGISTER_TEMPLATE(wdlgAbout_GEN);

}  // namespace vz::resources
