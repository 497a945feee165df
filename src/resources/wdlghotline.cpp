/*
 * Lays out the hotline dialog as a constant template with two group boxes and a default OK button.
 * The upper box holds five single-line, non-wrapping texts. The lower box holds two centred bold
 * texts joined by "und".
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The dialog starts at position 0,0. Seven of its texts are empty strings in the template itself,
// so anything shown in TXT2 to TXT9 must be set on those named controls.
const gui::DialogTemplate wDlgHotline{
    "wDlgHotline",
    {0, 0, 200, 150},
    "Hotline-Info",
    {"MS Shell Dlg", 8},
    0,
    {{102, GroupBox, "FRM1", "Hilfestellung zum Programm bei:", {6, 4, 188, 74}},
     {103, FixedText, "TXT2", "", {14, 16, 172, 8}, NoWrap | NoPrefix},
     {104, FixedText, "TXT3", "", {14, 26, 172, 8}, NoWrap | NoPrefix},
     {105, FixedText, "TXT4", "", {14, 36, 172, 8}, NoWrap | NoPrefix},
     {106, FixedText, "TXT5", "", {14, 52, 172, 8}, NoWrap | NoPrefix},
     {107, FixedText, "TXT6", "", {14, 63, 172, 8}, NoWrap | NoPrefix},
     {108, GroupBox, "FRM2", "DORNAVELLIK im Internet", {6, 82, 188, 44}},
     {100, FixedText, "TXT9", "", {14, 93, 172, 10}, AlignCenter | NoWrap | NoPrefix, {"MS Sans Serif", 10, true}},
     {101, FixedText, "FIXEDTEXT7", "und", {14, 103, 172, 8}, AlignCenter | NoWrap},
     {109, FixedText, "TXT8", "", {14, 112, 172, 10}, AlignCenter | NoWrap | NoPrefix, {"MS Sans Serif", 10, true}},
     {110, PushButton, "PBOK", "OK", {75, 131, 50, 14}, DefaultButton}}};
// The name string in the template matches the variable passed here.
VZ_REGISTER_TEMPLATE(wDlgHotline);

}  // namespace vz::resources
