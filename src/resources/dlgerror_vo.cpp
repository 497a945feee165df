/*
 * Lays out the error window: a tall, unprefixed text area headed "Fehlermeldung:", a bordered,
 * scrolling list below it, and a bottom row of buttons with none marked default. The buttons are
 * 54 wide at steps of 60 from x 6, so the last ends at 186 + 54 = 240. That matches the right edge
 * of the text and the list, 6 + 234.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The error dialog: the error text, the call stack and the four choices.
const gui::DialogTemplate dlgError_vo{"dlgError_vo",
                                      {0, 0, 244, 269},
                                      "Systemmeldung",
                                      {"MS Shell Dlg", 8},
                                      0,
                                      {
                                          {100, FixedText, "FTFEHLER", "Fehlermeldung:", {6, 6, 234, 86}, NoPrefix},
                                          {101, ListBox, "LBCALLSTACK", "", {6, 98, 234, 148}, VScroll | Border},
                                          {102, PushButton, "PSHPRINT", "&Drucken", {6, 252, 54, 12}},
                                          {103, PushButton, "PSHIGNORE", "&Ignoriere", {66, 252, 54, 12}},
                                          {104, PushButton, "PSHRETRY", "&Wiederholen", {126, 252, 54, 12}},
                                          {105, PushButton, "PSHCANCEL", "&Abbruch", {186, 252, 54, 12}},
                                      }};
VZ_REGISTER_TEMPLATE(dlgError_vo);

}  // namespace vz::resources
