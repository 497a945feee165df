/*
 * Holds the inventory window's layouts and its menu. These are a resizable main window whose tab
 * control fills the middle, and two pages for that tab control: a grid over the items and a form
 * for one item. They also include a subject picker and a menu whose four navigation entries are
 * tied to F5 to F8. Both pages are 500 by 222 and carry the Page style. The form page repeats the
 * field names of the booking-to-inventory form, except that PREIS becomes PREIS_EU, and it adds
 * RAUS, a "..." button beside the source and a hidden "Eingabe abbrechen" button.
 */
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/menu.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The inventory window: the button row along the bottom, the two pages in the middle, the sort
// button with its label on the left above them, "Filter?" and "Definitionen" on the right.
const gui::DialogTemplate dtaInventar_vo{
    "dtaInventar_vo",
    {0, 0, 520, 300},
    "Inventar",
    {"MS Shell Dlg", 8},
    Resizable,
    {
        {100, FixedText, "TXT14", "Aktuelle Sortierfolge:", {5, 8, 78, 8}, NoWrap},
        {101, PushButton, "PSHSORTIER", "Fach+Art+Ort+Titel", {86, 5, 100, 14}},
        {102, PushButton, "PSHFILTER", "Filter?", {440, 2, 75, 13}, FollowRight},
        {103, PushButton, "PSHDEFINITION", "Definitionen", {440, 16, 75, 13}, FollowRight},
        {104, TabControl, "TABCONTROL1", "", {5, 31, 510, 242}, Fill},
        {105, PushButton, "PSHHILFE", "&Hilfe", {5, 279, 58, 15}, FollowBottom},
        {106, PushButton, "PSHEXCEL", "Excel-Export", {68, 279, 58, 15}, FollowBottom},
        {107, PushButton, "PSHKILL", "&Löschen", {131, 279, 58, 15}, FollowBottom},
        {108, PushButton, "PSHDRUCKEN", "&Drucken", {194, 279, 58, 15}, FollowBottom},
        {109, PushButton, "PSHSUCHEN", "S&uchen", {257, 279, 58, 15}, FollowBottom},
        {110, PushButton, "PSHEDIT", "&Bearbeiten", {320, 279, 58, 15}, FollowBottom},
        {111, PushButton, "PSHNEU", "&Neu", {383, 279, 58, 15}, FollowBottom},
        {112, PushButton, "PSHCLOSE", "&Schließen", {457, 279, 58, 15}, FollowBottomRight},
    }};
// The tab control sits at 5,31, is 510 by 242 and carries Fill; the pages are 10 units narrower
// and 20 shorter. The first seven buttons step by 63 (58 wide, 5 apart) from x 5 to 383 and follow
// only the bottom edge. Schließen sits apart at 457 and ends at 515, the tab control's right edge.
VZ_REGISTER_TEMPLATE(dtaInventar_vo);

// The list page: one grid over the items.
const gui::DialogTemplate TabControl1_Tabelle{"TabControl1_Tabelle",
                                              {0, 0, 500, 222},
                                              "",
                                              {"MS Shell Dlg", 8},
                                              Page,
                                              {
                                                  {100, Grid, "BINVENTAR", "", {0, 0, 500, 222}, Fill},
                                              }};
// The single grid covers the whole 500 by 222 page and carries Fill.
VZ_REGISTER_TEMPLATE(TabControl1_Tabelle);

// The form page: the fields of the current item, in keyboard order.
const gui::DialogTemplate TabControl1_Formular{
    "TabControl1_Formular",
    {0, 0, 500, 222},
    "",
    {"MS Shell Dlg", 8},
    Page,
    {
        {100, GroupBox, "GROUPBOX2", "", {6, 2, 130, 26}},
        {101, FixedText, "TXT1", "Fach", {12, 12, 40, 8}},
        {102, SingleLineEdit, "FACH", "", {56, 10, 40, 12}, UpperCase},
        {103, PushButton, "PSHESCAPE", "Eingabe abbrechen", {400, 8, 90, 14}, Hidden},
        {104, GroupBox, "FRM1", "", {6, 30, 488, 92}},
        {105, FixedText, "TXT2", "Art des Lehrmittels", {12, 40, 72, 8}},
        {106, SingleLineEdit, "ART", "", {88, 38, 120, 12}},
        {107, PushButton, "PSHART", "...", {210, 38, 14, 12}},
        {108, FixedText, "TXT3", "Klassen", {262, 40, 60, 8}},
        {109, SingleLineEdit, "KL_ST", "", {330, 38, 40, 12}},
        {110, FixedText, "TXT4", "Standort", {12, 56, 72, 8}},
        {111, SingleLineEdit, "ORT", "", {88, 54, 120, 12}},
        {112, PushButton, "PSHRAUM", "...", {210, 54, 14, 12}},
        {113, FixedText, "TXT12", "Menge", {262, 56, 60, 8}},
        {114, SingleLineEdit, "MENGE", "", {330, 54, 40, 12}, AlignRight},
        {115, FixedText, "TXT13", "Titel", {12, 72, 72, 8}},
        {116, SingleLineEdit, "TITEL", "", {88, 70, 240, 12}},
        {117, FixedText, "TXT5", "Archivnummer", {12, 88, 72, 8}},
        {118, SingleLineEdit, "ARCH_NR", "", {88, 86, 120, 12}},
        {119, FixedText, "TXT6", "Autor", {262, 88, 60, 8}},
        {120, SingleLineEdit, "AUTOR", "", {330, 86, 120, 12}},
        {121, FixedText, "TXT7", "Lehrplanbereich", {12, 104, 72, 8}},
        {122, SingleLineEdit, "LP_BER", "", {88, 102, 240, 12}},
        {123, GroupBox, "FRM2", "", {6, 126, 488, 44}},
        {124, FixedText, "TXT8", "Anschaffung am", {12, 136, 72, 8}},
        {125, SingleLineEdit, "WANN", "", {88, 134, 60, 12}},
        {126, FixedText, "TXT9", "Einzelpreis", {262, 136, 60, 8}},
        {127, SingleLineEdit, "PREIS_EU", "", {330, 134, 60, 12}, AlignRight},
        {128, FixedText, "TXT10", "Bezugsquelle", {12, 152, 72, 8}},
        {129, SingleLineEdit, "WO", "", {88, 150, 120, 12}},
        {130, PushButton, "PSHLIEFERANT", "...", {210, 150, 14, 12}},
        {131, FixedText, "TXT11", "Ausgeschieden", {262, 152, 60, 8}},
        {132, SingleLineEdit, "RAUS", "", {330, 150, 60, 12}},
    }};
// FACH carries UpperCase, and the "Eingabe abbrechen" button at the top right starts hidden. The
// fields stand in two columns, with labels at 12 and 262 and edits at 88 and 330. Rows are 16
// units apart: 38 to 102 in the first frame, 134 and 150 in the second.
VZ_REGISTER_TEMPLATE(TabControl1_Formular);

// The subject picker.
const gui::DialogTemplate dlgFachWahl_vo{"dlgFachWahl_vo",
                                         {0, 0, 170, 130},
                                         "Fachwahl",
                                         {"MS Shell Dlg", 8},
                                         0,
                                         {
                                             {100, ListBox, "LSTFACH", "", {7, 7, 156, 96}, Sorted},
                                             {101, PushButton, "PSHOK", "&OK", {57, 110, 50, 14}, DefaultButton},
                                             {102, PushButton, "PSHCANCEL", "&Abbruch", {113, 110, 50, 14}},
                                         }};
// Built like the room picker but 170 by 130, with a sorted list at 7,7 and OK as the default
// button.
VZ_REGISTER_TEMPLATE(dlgFachWahl_vo);

using namespace vz::gui::mnu;

// The inventory window's own menu.
const gui::MenuTemplate menData2_vo{
    "menData2_vo",
    {
        popup(0, 21458, "&Daten"),
        item(1, 21459, "&Inventar beenden", "PSHCLOSE"),
        popup(0, 21460, "&Bearbeiten"),
        item(1, 21461, "Zum &Anfang\tF5", "GOTOP", "Zum ersten Datensatz"),
        item(1, 21462, "&Vorheriger Datensatz\tF6", "SKIPPREVIOUS", "Zum vorherigen Datensatz"),
        item(1, 21463, "&Nächster Datensatz\tF7", "SKIPNEXT", "Zum nächsten Datensatz"),
        item(1, 21464, "Zum &Ende\tF8", "GOBOTTOM", "Zum letzten Datensatz"),
        popup(0, 21465, "&Hilfe"),
        item(1, 21466, "&Inhalt", "HELPINDEX", "Zeigt Inhalt über Themen der Onlinehilfe an"),
        separator(1),
        item(1, 21468, "&Über", "HELPABOUTDIALOG", "Zeigt Programminformationen, Versionsnummer und Copyright an"),
        item(1, 21469, "&Hotline", "HOTLINE", "Zeigt Hotlineinformation an"),
    },
    {{"F5", 21461}, {"F6", 21462}, {"F7", 21463}, {"F8", 21464}}};
// The first argument is 0 for the three popups and 1 for every entry, and each entry follows the
// popup it sits under. Ids count up by one per entry; 21467 does not appear, and the separator
// stands between 21466 and 21468. "Inventar beenden" names PSHCLOSE, the same name as the window's
// Schließen button. The table at the end maps F5 to F8 to the ids of the four navigation entries,
// whose texts show the same keys after a tab.
VZ_REGISTER_MENU(menData2_vo);

}  // namespace vz::resources
