/*
 * Lays out the form for reading in a backup. A drive combo box sits at the top, and a frame shows
 * the date, time and drive of the last registered backup in three empty fields. Below them, a
 * radio group offers seven weekday choices and one for a self-chosen path, and the Weiter and
 * Abbrechen buttons close the form. Each weekday radio has an empty text field to its right at x
 * 81.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The ids follow control kind, not screen position. The radios are 101 to 108 and consecutive in
// the list, with Group set on the first. The day fields, 120 to 126, come after them. The three
// value fields 112 to 114 match their headings in x and width (14/46, 62/38, 102/66).
const gui::DialogTemplate dlgRestore_vo{
    "dlgRestore_vo",
    {0, 0, 179, 290},
    "Sicherheitskopie einlesen",
    {"MS Shell Dlg", 8},
    NoSysMenu,
    {
        {111, GroupBox, "GROUPBOX1", "Quell-Laufwerk", {7, 4, 165, 30}},
        {100, ComboBox, "CMBDRIVES", "", {14, 14, 151, 54}, Sorted | VScroll},
        {118, GroupBox, "GROUPBOX2", "Letzte registrierte Sicherung:", {7, 59, 165, 48}},
        {115, FixedText, "FIXEDTEXT1", "Datum", {14, 68, 46, 8}},
        {116, FixedText, "FIXEDTEXT2", "Uhrzeit", {62, 68, 38, 8}},
        {117, FixedText, "FIXEDTEXT3", "Laufwerk", {102, 68, 66, 8}},
        {112, FixedText, "TXTDATUM", "", {14, 78, 46, 12}},
        {113, FixedText, "TXTUHRZEIT", "", {62, 78, 38, 12}},
        {114, FixedText, "TXTLAUFWERK", "", {102, 78, 66, 12}},
        {119, RadioButtonGroup, "RBDGROUPTAGE", "Wochentag", {6, 111, 165, 157}},
        {127,
         FixedText,
         "FIXEDTEXT4",
         "Automatisch gefundene Sicherheitskopien",
         {28, 120, 137, 10},
         0,
         {"Microsoft Sans Serif", 8, false, true}},
        {101, RadioButton, "RBDMONTAG", "Montag", {17, 131, 53, 11}, Group},
        {102, RadioButton, "RBDDIENSTAG", "Dienstag", {17, 146, 53, 11}},
        {103, RadioButton, "RBDMITTWOCH", "Mittwoch", {17, 161, 53, 11}},
        {104, RadioButton, "RBDDONNERSTAG", "Donnerstag", {17, 177, 53, 11}},
        {105, RadioButton, "RBDFREITAG", "Freitag", {17, 192, 53, 11}},
        {106, RadioButton, "RBDSAMSTAG", "Samstag", {17, 208, 53, 11}},
        {107, RadioButton, "RBDSONNTAG", "Sonntag", {17, 224, 53, 11}},
        {108, RadioButton, "RBDEIGEN", "Pfad zur Sicherheitskopie selbst bestimmen", {17, 252, 152, 12}},
        {120, FixedText, "TXTTAG1", "", {81, 131, 85, 11}, 0, {"Microsoft Sans Serif", 8}},
        {121, FixedText, "TXTTAG2", "", {81, 146, 85, 11}, 0, {"Microsoft Sans Serif", 8}},
        {122, FixedText, "TXTTAG3", "", {81, 161, 85, 11}, 0, {"Microsoft Sans Serif", 8}},
        {123, FixedText, "TXTTAG4", "", {81, 177, 85, 11}, 0, {"Microsoft Sans Serif", 8}},
        {124, FixedText, "TXTTAG5", "", {81, 192, 85, 11}, 0, {"Microsoft Sans Serif", 8}},
        {125, FixedText, "TXTTAG6", "", {81, 208, 85, 11}, 0, {"Microsoft Sans Serif", 8}},
        {126, FixedText, "TXTTAG7", "", {81, 223, 85, 11}, 0, {"Microsoft Sans Serif", 8}},
        {109,
         PushButton,
         "PSHOK",
         "Weiter",
         {35, 273, 53, 13},
         DefaultButton,
         {},
         "Einlesen der Sicherheitskopie starten oder ein anderes Quellverzeichnis auswählen"},
        {110, PushButton, "PSHCANCEL", "Abbrechen", {90, 273, 53, 13}, 0, {}, "Vorgang abbrechen"},
    }};
// The eighth radio, RBDEIGEN, is 152 wide against 53 for the weekday radios, and no day field sits
// beside it; it stands 28 units below Sonntag.
VZ_REGISTER_TEMPLATE(dlgRestore_vo);

}  // namespace vz::resources
