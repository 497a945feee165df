/*
 * A large notice window: a centred, sunken title in size-24 bold type above a scrolling multi-line
 * edit, with Drucken and OK at the bottom right.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The title band spans y 6 to 30. The edit fills y 40 to 305, and the 12-high buttons at 309 end
// at 321, inside the 326 height. Drucken is listed last although it stands left of OK.
const gui::DialogTemplate dlgHinweis_vo{"dlgHinweis_vo",
                                        {0, 0, 495, 326},
                                        "Wichtige Hinweise",
                                        {"MS Shell Dlg", 8},
                                        0,
                                        {{100,
                                          FixedText,
                                          "TXTTITEL",
                                          "Wichtige Hinweise ! ",
                                          {4, 6, 486, 24},
                                          AlignCenter | Sunken | NoWrap,
                                          {"Microsoft Sans Serif", 24, true}},
                                         // An empty text under the notice that nothing uses.
                                         {101, FixedText, "FIXEDTEXT2", "", {55, 136, 15, 12}, Hidden},
                                         {102, PushButton, "PSHOK", "OK", {436, 309, 54, 12}},
                                         {103, MultiLineEdit, "RTFHINWEIS", "", {4, 40, 486, 265}, VScroll | Sunken},
                                         {104, PushButton, "PSHPRINT", "Drucken", {379, 309, 53, 12}}}};
VZ_REGISTER_TEMPLATE(dlgHinweis_vo);

}  // namespace vz::resources
