/*
 * Asks which account a marked booking moves to: a two-line question, a grid of accounts, and OK
 * and Abbruch at the bottom right, in a window without system menu. The grid runs from y 28 to 174
 * and the buttons from 180 to 194, 6 units above the 200 height. Their right edge, 164 + 50 = 214,
 * matches the grid's, 6 + 208.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The account a booking is moved to.
const gui::DialogTemplate DLGKONTOWAHL_VO{"DLGKONTOWAHL_VO",
                                          {0, 0, 220, 200},
                                          "Umbuchung",
                                          {"MS Shell Dlg", 8},
                                          NoSysMenu,
                                          {
                                              {100,
                                               FixedText,
                                               "FIXEDTEXT1",
                                               "Auf welches Konto soll die markierte Buchung umgebucht werden?",
                                               {6, 6, 208, 20}},
                                              {101, Grid, "BKONTEN", "", {6, 28, 208, 146}},
                                              {102, PushButton, "PSHOK", "OK", {110, 180, 50, 14}},
                                              {103, PushButton, "PSHCANCEL", "Abbruch", {164, 180, 50, 14}},
                                          }};
VZ_REGISTER_TEMPLATE(DLGKONTOWAHL_VO);

}  // namespace vz::resources
