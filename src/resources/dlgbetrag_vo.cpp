/*
 * An amount entry: two prompt lines and a right-aligned edit field inside a frame, then OK and
 * Abbruch. The 12-high field starts 2 units above its 10-high label (y 31 against 33), so the two
 * nearly share a centre line.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The allotted amount of an account.
const gui::DialogTemplate DLGBETRAG_VO{
    "DLGBETRAG_VO",
    {0, 0, 200, 80},
    "Verfügungsbetrag",
    {"MS Shell Dlg", 8},
    0,
    {
        {100, GroupBox, "GROUPBOX1", "", {6, 4, 188, 48}},
        {101, FixedText, "TXT1", "Bitte geben Sie den Verfügungsbetrag ein", {14, 14, 172, 10}},
        {102, FixedText, "TXT2", "bzw. ändern ihn ab:", {14, 33, 80, 10}},
        {103, SingleLineEdit, "SLEBETRAG", "", {100, 31, 70, 12}, AlignRight},
        {104, PushButton, "PSHOK", "&OK", {90, 60, 50, 14}},
        {105, PushButton, "PSHCANCEL", "&Abbruch", {144, 60, 50, 14}},
    }};
VZ_REGISTER_TEMPLATE(DLGBETRAG_VO);

}  // namespace vz::resources
