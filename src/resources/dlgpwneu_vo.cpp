/*
 * Lays out a password change form: a field for the old password, two further masked fields and OK
 * that start disabled, so at first only the old password can be typed, plus Help and Abort.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The labels of the second and third fields hold only ".." here, and the two notes merely display
// the limits of 4 and 10 characters, since no field carries a length setting. The ids follow no
// screen order: OK is 107 and Help is 111.
const gui::DialogTemplate dlgPWNeu_vo{
    "dlgPWNeu_vo",
    {0, 0, 200, 112},
    "Passwort ändern",
    {"MS Shell Dlg", 8},
    NoSysMenu,
    {{100, GroupBox, "FRM1", "", {6, 3, 188, 82}},
     {104, FixedText, "TXT1", "Altes Passwort", {14, 15, 72, 10}, NoWrap},
     {101, SingleLineEdit, "SLEPWALT", "", {90, 13, 96, 12}, Password, {}, "Eingabe des aktuellen Passwortes"},
     {105, FixedText, "TXT2", "..", {14, 32, 72, 10}, NoWrap},
     {102,
      SingleLineEdit,
      "SLEPWNEU",
      "",
      {90, 30, 96, 12},
      Password | Disabled,
      {},
      "Zweite Eingabe des aktuellen Passwortes"},
     {106, FixedText, "TXT3", "..", {14, 49, 72, 10}, NoWrap},
     {103, SingleLineEdit, "SLEPWNEU2", "", {90, 47, 96, 12}, Password | Disabled, {}, "Eingabe des neuen Passwortes"},
     {109, FixedText, "TXT4", "Minimal-Länge: 4 Zeichen", {14, 64, 110, 9}, NoWrap},
     {110, FixedText, "TXT5", "Maximal-Länge: 10 Zeichen", {14, 73, 110, 9}, NoWrap},
     {111, PushButton, "PSHHELP", "&Hilfe", {6, 92, 56, 14}, 0, {}, "Hilfe aufrufen"},
     {107, PushButton, "PSHOK", "&OK", {72, 92, 56, 14}, Disabled, {}, "Neues Passwort aktivieren"},
     {108, PushButton, "PSHCANCEL", "&Abbruch", {138, 92, 56, 14}, 0, {}, "Aktion abbrechen"}}};
VZ_REGISTER_TEMPLATE(dlgPWNeu_vo);

}  // namespace vz::resources
