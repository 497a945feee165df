/*
 * Lays out a login prompt with no caption and no system menu: a user name field and a masked
 * password field inside a frame, with OK and Abort below.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The password label, the password field and OK all start disabled, so at first only the user name
// field and Abort take input.
const gui::DialogTemplate dlgPasswort_vo{
    "dlgPasswort_vo",
    {0, 0, 170, 76},
    "",
    {"MS Shell Dlg", 8},
    NoSysMenu,
    {{110, GroupBox, "GROUPBOX2", "", {6, 3, 158, 46}},
     {100, FixedText, "TXTBENUTZER", "Benutzer:", {14, 15, 40, 10}, NoWrap},
     {101, SingleLineEdit, "SLEBENUTZER", "", {58, 13, 98, 12}},
     {102, FixedText, "TXTPASSWORT", "Passwort:", {14, 32, 40, 10}, NoWrap | Disabled},
     {103, SingleLineEdit, "SLEPASSWORT", "", {58, 30, 98, 12}, Password | Disabled},
     {104,
      PushButton,
      "PSHOK",
      "Ok",
      {6, 56, 60, 14},
      DefaultButton | Disabled,
      {},
      "Eingaben bestätigen und Programm starten"},
     {105, PushButton, "PSHCANCEL", "Abbruch", {104, 56, 60, 14}, 0, {}, "Programmstart abbrechen"}}};
VZ_REGISTER_TEMPLATE(dlgPasswort_vo);

}  // namespace vz::resources
