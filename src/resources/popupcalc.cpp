/*
 * Defines the pop-up calculator as a fixed-size template and registers it by name. A right-aligned
 * display and a memory label sit above six rows of keys. Ids follow the key kind rather than the
 * layout: digits 7 to 0 take 103 to 112, the dot 113, operators 114 to 122, memory keys 123 to
 * 127, then CE, C and = take 128 to 130. The digits and the dot are Flat.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

namespace {
// Shared by all 28 keys, ids 103 to 130, so one change here reaches every key. QUIT and SAVE/EXIT
// keep the dialog font.
constexpr gui::FontSpec keyFont{"Times New Roman", 10, true};
}

// The calculator's rows from top to bottom; a button's name is the calculator's method it runs.
const gui::DialogTemplate PopUpCalc{
    "PopUpCalc",
    {57, 36, 139, 202},
    "Calculator",
    {"MS Sans Serif", 8},
    0,
    {
        {100, SingleLineEdit, "DISPLAYZ", "", {6, 6, 127, 18}, AlignRight | Border, {"MS Sans Serif", 10}},
        {131, FixedText, "MEMTEXT", "Memory Contents", {40, 28, 94, 11}, AlignRight | NoWrap},
        {123, PushButton, "BMEMRECALL", "MR", {6, 43, 20, 12}, 0, keyFont},
        {124, PushButton, "BMEMPLUS", "M+", {33, 43, 20, 12}, 0, keyFont},
        {125, PushButton, "BMEMMINUS", "M-", {60, 43, 20, 12}, 0, keyFont},
        {126, PushButton, "BMEMTIMES", "Mx", {86, 43, 20, 12}, 0, keyFont},
        {127, PushButton, "BMEMCLEAR", "MC", {113, 43, 20, 12}, 0, keyFont},
        {114, PushButton, "BPOWER", "^", {6, 61, 20, 12}, 0, keyFont},
        {115, PushButton, "BPERCENT", "%", {33, 61, 20, 12}, 0, keyFont},
        {116, PushButton, "BPLUSMINUS", "+/-", {60, 61, 20, 12}, 0, keyFont},
        {117, PushButton, "BSQUAREROOT", "Sq", {86, 61, 20, 12}, 0, keyFont},
        {118, PushButton, "BINVERT", "1/x", {113, 61, 20, 12}, 0, keyFont},
        {103, PushButton, "B7", "7", {6, 80, 20, 18}, Flat, keyFont},
        {104, PushButton, "B8", "8", {33, 80, 20, 18}, Flat, keyFont},
        {105, PushButton, "B9", "9", {60, 80, 20, 18}, Flat, keyFont},
        {119, PushButton, "BTIMES", "x", {86, 80, 20, 18}, 0, keyFont},
        {128, PushButton, "BCLEARENTRY", "CE", {113, 80, 20, 18}, 0, keyFont},
        {106, PushButton, "B4", "4", {6, 104, 20, 19}, Flat, keyFont},
        {107, PushButton, "B5", "5", {33, 104, 20, 19}, Flat, keyFont},
        {108, PushButton, "B6", "6", {59, 104, 20, 19}, Flat, keyFont},
        {120, PushButton, "BDIVIDE", "/", {86, 104, 20, 19}, 0, keyFont},
        {129, PushButton, "BCLEAR", "C", {113, 104, 20, 19}, 0, keyFont},
        {109, PushButton, "B1", "1", {6, 129, 20, 18}, Flat, keyFont},
        {110, PushButton, "B2", "2", {33, 129, 20, 18}, Flat, keyFont},
        {111, PushButton, "B3", "3", {60, 129, 20, 18}, Flat, keyFont},
        {121, PushButton, "BMINUS", "-", {86, 129, 20, 18}, 0, keyFont},
        {130, PushButton, "BEQUALS", "=", {113, 129, 20, 43}, 0, keyFont},
        {112, PushButton, "B0", "0", {6, 153, 47, 19}, Flat, keyFont},
        {113, PushButton, "BDOT", ".", {60, 153, 20, 19}, Flat, keyFont},
        {122, PushButton, "BPLUS", "+", {86, 153, 20, 19}, 0, keyFont},
        {102, PushButton, "QUITBUTTON", "QUIT", {6, 177, 54, 18}},
        {101, PushButton, "SAVEEXITBUTTON", "SAVE/EXIT", {80, 177, 53, 18}},
    }};
// = is 43 high, spanning from 129 to 172, the bottom of the 0 row at 153 + 19. 0 is 47 wide and
// covers two columns, from 6 to 53.
VZ_REGISTER_TEMPLATE(PopUpCalc);

}  // namespace vz::resources
