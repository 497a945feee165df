/*
 * Lays out a user-info window as one constant template: a count of logged-in users in a larger
 * bold font, five rows pairing a computer label with a status text that starts as "abgemeldet",
 * and four buttons along the bottom. The control IDs run from 100 to 116 without a gap, and the
 * template is passed by name to VZ_REGISTER_TEMPLATE.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The count text starts 4 units above its label (y 6 against 10) and is 15 high, so the size-12
// figure roughly centres on the 8-high label line. The status rows step by 14 from y 38 to 94, so
// the last ends at 102, inside the frame's bottom at 26 + 86 = 112.
const gui::DialogTemplate BenutzerInfo_vo{
    "BenutzerInfo_vo",
    {0, 0, 226, 140},
    "Benutzerinfo:",
    {"MS Shell Dlg", 8},
    0,
    {{100, FixedText, "TXT1", "Anzahl der angemeldeten Benutzer:", {8, 10, 130, 8}, NoWrap},
     {101, FixedText, "TXTANZAHL", "Zahl", {146, 6, 36, 15}, AlignCenter | NoWrap, {"MS Sans Serif", 12, true}},
     {102, GroupBox, "FRM1", "", {6, 26, 214, 86}},
     {103, FixedText, "TXT2", "Computer QX1:", {18, 38, 70, 8}, NoWrap},
     {104, FixedText, "TXTQX1", "abgemeldet", {96, 38, 110, 8}, NoWrap},
     {105, FixedText, "TXT3", "Computer QX2:", {18, 52, 70, 8}, NoWrap},
     {106, FixedText, "TXTQX2", "abgemeldet", {96, 52, 110, 8}, NoWrap},
     {107, FixedText, "TXT4", "Computer QX3:", {18, 66, 70, 8}, NoWrap},
     {108, FixedText, "TXTQX3", "abgemeldet", {96, 66, 110, 8}, NoWrap},
     {109, FixedText, "TXT5", "Computer QX4:", {18, 80, 70, 8}, NoWrap},
     {110, FixedText, "TXTQX4", "abgemeldet", {96, 80, 110, 8}, NoWrap},
     {111, FixedText, "TXT6", "Computer QX5:", {18, 94, 70, 8}, NoWrap},
     {112, FixedText, "TXTQX5", "abgemeldet", {96, 94, 110, 8}, NoWrap},
     {113, PushButton, "PSHHELP", "&Hilfe", {6, 120, 50, 14}, 0, {}, "Hilfe aufrufen"},
     {114, PushButton, "PSHMINUS", "Anzahl - 1", {60, 120, 52, 14}, 0, {}, "Anzahl der Benutzer um 1 verringern"},
     {115, PushButton, "PSHPLUS", "Anzahl + 1", {116, 120, 52, 14}, 0, {}, "Anzahl der Benutzer um 1 erhöhen"},
     {116, PushButton, "PSHCLOSE", "&Schließen", {172, 120, 48, 14}, DefaultButton, {}, "Fenster schließen"}}};
VZ_REGISTER_TEMPLATE(BenutzerInfo_vo);

}  // namespace vz::resources
