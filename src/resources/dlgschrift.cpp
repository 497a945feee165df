/*
 * Lays out a warning that large fonts are not installed. The message is split across seven
 * separate, non-wrapping text lines inside a frame, with Help and OK buttons below.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

namespace {
// One font shared by all seven message lines, so changing it here changes every line.
constexpr gui::FontSpec kSchriftBold{"MS Sans Serif", 8, true};
}

// The lines are 10 units apart, with an extra 4 units between the fifth (y 48) and the sixth (y
// 62) that set the two paragraphs apart. Because each line is NoWrap, its text has to fit the
// 237-unit width on its own.
const gui::DialogTemplate dlgSchrift{
    "dlgSchrift",
    {0, 0, 257, 108},
    "Wichtiger Hinweis !",
    {"MS Sans Serif", 8},
    0,
    {{100,
      FixedText,
      "TXT1",
      "Das Programm hat festgestellt, dass Sie keine großen Schrift-",
      {10, 8, 237, 10},
      NoWrap,
      kSchriftBold},
     {101,
      FixedText,
      "TXT2",
      "arten installiert haben! Dies kann bedeuten, dass bei den",
      {10, 18, 237, 10},
      NoWrap,
      kSchriftBold},
     {102, FixedText, "TXT3", "Bildschirmanzeigen Fehler auftreten können.", {10, 28, 237, 10}, NoWrap, kSchriftBold},
     {103,
      FixedText,
      "TXT4",
      "Insbesondere sind alle Texteingabefelder so dimensioniert,",
      {10, 38, 237, 10},
      NoWrap,
      kSchriftBold},
     {109,
      FixedText,
      "TXT5",
      "dass dafür die große Schriftart erforderlich ist.",
      {10, 48, 237, 10},
      NoWrap,
      kSchriftBold},
     {104,
      FixedText,
      "TXT6",
      "Informationen über die Schriftarten und wie diese installiert",
      {10, 62, 237, 10},
      NoWrap,
      kSchriftBold},
     {105, FixedText, "TXT7", "werden können finden Sie in der Hilfe.", {10, 72, 237, 10}, NoWrap, kSchriftBold},
     {106, GroupBox, "GRPRAHMEN", "", {4, 1, 249, 84}},
     {108, PushButton, "PSHHILFE", "Hilfe", {142, 89, 53, 14}},
     {107, PushButton, "PSHOK", "OK", {200, 89, 53, 14}}}};
VZ_REGISTER_TEMPLATE(dlgSchrift);

}  // namespace vz::resources
