/*
 * A warning without system menu, built from seven bold fixed lines inside a frame, with Hilfe and
 * OK below. Only the fourth line carries an extra text, MS-Indexerstellung. That line ends at 44 +
 * 13 = 57 and the fifth starts at 68, so the text falls into two blocks.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

namespace {
// One bold size-8 font is shared by all seven lines. Being constexpr in an anonymous namespace, it
// is visible only in this file.
constexpr gui::FontSpec kBold{"MS Sans Serif", 8, true};
}

// The seven lines stand one below the other; each line's height ends where the next begins.
const gui::DialogTemplate dlgMSI{
    "dlgMSI",
    {0, 0, 244, 136},
    "Bitte unbedingt beachten !!!",
    {"MS Shell Dlg", 8},
    NoSysMenu,
    {{100, FixedText, "TXT1", "Das Programm hat festgestellt, dass die ", {12, 12, 218, 10}, NoWrap, kBold},
     {101, FixedText, "TXT2", "Microsoft Indexerstellung aktiv ist!", {12, 22, 218, 11}, NoWrap, kBold},
     {102, FixedText, "TXT3", "Dies kann bedeuten, dass bei Datenbank-", {12, 33, 218, 11}, NoWrap, kBold},
     {103,
      FixedText,
      "TXT4",
      "Operationen Fehler auftreten können!",
      {12, 44, 218, 13},
      NoWrap,
      kBold,
      "MS-Indexerstellung"},
     {104, FixedText, "TXT5", "Informationen über die Microsoft Index-", {12, 68, 218, 11}, NoWrap, kBold},
     {105, FixedText, "TXT6", "erstellung und wie diese deaktiviert", {12, 79, 218, 10}, NoWrap, kBold},
     {106, FixedText, "TXT7", "werden kann finden Sie in der Hilfe.", {12, 89, 218, 13}, NoWrap, kBold},
     {107, GroupBox, "GRPRAHMEN", "", {4, 1, 234, 109}},
     {108, PushButton, "PSHOK", "OK", {185, 116, 53, 16}},
     {109, PushButton, "PSHHILFE", "Hilfe", {125, 116, 53, 16}}}};
VZ_REGISTER_TEMPLATE(dlgMSI);

}  // namespace vz::resources
