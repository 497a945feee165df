// Templates of the GUI tests: three with the geometry of real dialogs (drive choice, progress box,
// about box) and two that exercise every control kind.
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/menu.h"

namespace vz::test {

using namespace vz::gui::dlg;

// Fields run: name, rectangle, caption, font, window style, then the controls. Each control gives
// id, kind, name, text, rectangle, optional flags, font and a descriptive text. The help test
// builds a DialogWindow from this name and expects its help topic to be the name in lower case.
const gui::DialogTemplate testKopierziel{"testKopierziel",
                                         {0, 0, 130, 81},
                                         "Kopierziel festlegen",
                                         {"MS Shell Dlg", 8},
                                         NoSysMenu,
                                         {
                                             {100, ListBox, "LSTDRIVES", "", {7, 8, 53, 52}, Sorted},
                                             {101, PushButton, "PSHOK", "Auswählen", {68, 8, 54, 13}},
                                             {102, PushButton, "PSHCANCEL", "Abbrechen", {68, 24, 54, 13}},
                                             {103, PushButton, "PSHALLE", "alle Laufwerke anzeigen", {7, 64, 116, 12}},
                                         }};
// Registration makes the template available by name. The layout test then checks it for overlaps,
// cut captions and double blanks, so every caption here must fit its rectangle.
VZ_REGISTER_TEMPLATE(testKopierziel);

// The hidden text control above the feedback line keeps its room in the layout. The percent text
// is right-aligned so its number ends at a fixed edge.
const gui::DialogTemplate testProgress{
    "testProgress",
    {17, 25, 203, 71},
    "Feedback",
    {"MS Shell Dlg", 8},
    NoSysMenu,
    {
        {100, FixedText, "TXTAVI", "", {8, 2, 186, 34}, Hidden},
        {101, FixedText, "TXTFEEDBACK", "...", {8, 41, 105, 10}},
        {102, FixedText, "TXTPERCENT", "99 %", {118, 41, 21, 10}, AlignRight},
        {103, ProgressBar, "BARFEEDBACK", "", {8, 54, 131, 8}, 0, {}, "Laufbalken 1-100%"},
        {104, PushButton, "PSHCANCEL", "&Abbruch", {152, 51, 42, 11}, 0, {}, "Abbruch des Prozesses [Esc]"},
    }};
// Like every registered template, it is built and checked by the layout test.
VZ_REGISTER_TEMPLATE(testProgress);

const gui::DialogTemplate testAbout{
    "testAbout",
    {32, 40, 248, 158},
    "Über VU-ZIRE",
    {"MS Shell Dlg", 8},
    0,
    {
        {100, FixedText, "FTAPPLICATION", "ProgrammName", {44, 7, 194, 16}, 0, {"MS Sans Serif", 11, true}},
        {101, FixedText, "FTVERSION", "Version 0.0", {46, 22, 210, 12}},
        {107, FixedText, "CERSTELLUNG", "Fixed Text", {46, 32, 70, 12}},
        {102, FixedText, "FTCOPYRIGHT", "© Hersteller", {46, 45, 188, 11}},
        {109, GroupBox, "", "", {43, 76, 183, 49}},
        {104, FixedText, "FTORGANIZATION", "unbekannte Organisation", {46, 85, 174, 11}, 0, {"MS Sans Serif", 8}},
        {108, FixedText, "FTORT", "Ort:", {46, 97, 167, 13}, 0, {"MS Sans Serif", 8}},
        {105, PushButton, "PBOK", "Ok", {173, 132, 53, 16}, DefaultButton},
        {106, FixedIcon, "", "AppIcon1", {12, 8, 21, 20}},
    }};
// Registered so the layout test also checks this layout.
VZ_REGISTER_TEMPLATE(testAbout);

// A resizable form with every kind of control; the bottom row follows the window's edges.
const gui::DialogTemplate testForm{
    "testForm",
    {0, 0, 260, 170},
    "Formular",
    {"MS Shell Dlg", 8},
    Resizable,
    {
        {200, FixedText, "FTNAME", "&Name:", {7, 9, 40, 8}},
        {201, SingleLineEdit, "SLENAME", "", {50, 7, 100, 12}},
        {202, FixedText, "FTART", "&Art:", {7, 25, 40, 8}},
        {203, ComboBox, "CMBART", "", {50, 23, 100, 60}, DropDownList | Sorted},
        {204, GroupBox, "GRPWAHL", "Auswahl", {160, 4, 93, 56}},
        {205, RadioButton, "RBEINS", "&Eins", {166, 16, 80, 10}, Group},
        {206, RadioButton, "RBZWEI", "&Zwei", {166, 28, 80, 10}},
        {207, CheckBox, "CHKAKTIV", "A&ktiv", {166, 44, 80, 10}, Group},
        {208, ListBox, "LSTLISTE", "", {7, 42, 143, 50}, Sorted},
        {209, MultiLineEdit, "MLEBEMERKUNG", "", {7, 98, 246, 40}, VScroll | GrowWidth | GrowHeight},
        {210, Grid, "BGRID", "", {160, 64, 93, 28}},
        {211, PushButton, "PSHHILFE", "&Hilfe", {7, 148, 50, 14}, FollowBottom},
        {212, PushButton, "PSHOK", "OK", {147, 148, 50, 14}, FollowBottomRight | DefaultButton},
        {213, PushButton, "PSHCLOSE", "&Schließen", {203, 148, 50, 14}, FollowBottomRight},
    }};
// Registered by name; FormWindow and DialogWindow look it up through the string given to their
// constructors.
VZ_REGISTER_TEMPLATE(testForm);

// A dialog with a tab control whose pages are windows of their own.
const gui::DialogTemplate testTabs{"testTabs",
                                   {0, 0, 200, 120},
                                   "Einstellungen",
                                   {"MS Shell Dlg", 8},
                                   0,
                                   {
                                       {300, TabControl, "TABCONTROL1", "", {5, 5, 190, 90}},
                                       {301, PushButton, "PSHOK", "OK", {90, 100, 50, 14}},
                                       {302, PushButton, "PSHCANCEL", "Abbrechen", {145, 100, 50, 14}},
                                   }};
VZ_REGISTER_TEMPLATE(testTabs);

// The Page style makes the layout test build it as a FormWindow, and the placement test expects a
// form with this layout to have no placement.
const gui::DialogTemplate testPage{"testPage",
                                   {0, 0, 180, 70},
                                   "",
                                   {"MS Shell Dlg", 8},
                                   Page,
                                   {
                                       {400, FixedText, "FTPFAD", "&Pfad:", {5, 7, 30, 8}},
                                       {401, SingleLineEdit, "SLEPFAD", "", {38, 5, 100, 12}},
                                       {402, PushButton, "PSHSUCHEN", "&Suchen", {142, 4, 34, 14}},
                                       {403, PushButton, "PSHOK", "Übernehmen", {110, 50, 66, 14}},
                                   }};
VZ_REGISTER_TEMPLATE(testPage);

using namespace vz::gui::mnu;

// The first argument is the nesting depth: 0 for a bar pop-up, 1 for its entries, 2 inside the
// nested pop-up 25419. Item fields are depth, id, caption, command name and an optional
// description, which the menu test reads back as the status tip. The last list binds keyboard
// shortcuts to item ids, so Ctrl+E runs 25416.
const gui::MenuTemplate testMenu{"testMenu",
                                 {
                                     popup(0, 25415, "&Daten", "_DATEN"),
                                     item(1, 25416, "&Etat\tSTRG+E", "ETAT", "Etatverwaltung öffnen"),
                                     item(1, 25417, "&Buchungsjournal", "JOURNAL"),
                                     popup(1, 25419, "&Rechnungsjahr...", "DATEN_RECHNUNGSJAHR"),
                                     item(2, 25420, "&Wählen", "JAHRWAHL", "Rechnungsjahr auswählen"),
                                     separator(1),
                                     item(1, 25426, "&Setup", "SETUP", "Programmeinstellungen"),
                                     item(1, 25427, "&Nirgends", "NIRGENDS"),
                                     separator(1),
                                     item(1, 25430, "&Ende\tALT+F4", "ENDE", "Programm beenden"),
                                     popup(0, 25464, "&Hilfe", "_HILFE"),
                                     item(1, 25465, "Inhalt", "HELPINDEX", "Zeigt alle Hilfethemen"),
                                 },
                                 {{"Ctrl+E", 25416}, {"Ctrl+Shift+J", 25417}}};
// Registered for gui::Menu, which the menu tests build from the name "testMenu".
VZ_REGISTER_MENU(testMenu);

}  // namespace vz::test
