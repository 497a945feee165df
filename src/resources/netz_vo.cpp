/*
 * Defines the network settings dialog and the two pages for its tab control, and registers each
 * template under its own name. The pages carry the Page flag and measure 262 × 138, inside the tab
 * control's 270 × 158. The first page takes the path to a data directory on another computer, with
 * a browse button and an access test. The second takes a server path. Each line of explanation is
 * its own NoWrap text 8 high, stepped 9 apart.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// Style 0 makes this dialog fixed in size, unlike the Resizable lists, and OK carries
// DefaultButton. The three buttons at y 169 sit below the tab control's bottom at 5 + 158 = 163.
const gui::DialogTemplate NETZ_VO{"NETZ_VO",
                                  {0, 0, 280, 188},
                                  "Netzfunktionen einrichten",
                                  {"MS Shell Dlg", 8},
                                  0,
                                  {{100, TabControl, "NETZTABCONTROL", "", {5, 5, 270, 158}},
                                   {101, PushButton, "PSHOK", "&OK", {157, 169, 56, 14}, DefaultButton},
                                   {102, PushButton, "PSHCANCEL", "&Abbrechen", {219, 169, 56, 14}},
                                   {103, PushButton, "PSHHILFE", "&Hilfe", {5, 169, 56, 14}}}};
// Registered apart from its pages. The page names begin with the tab control's name, but in
// different case.
VZ_REGISTER_TEMPLATE(NETZ_VO);

// Ids run from the bottom up, with the edit at 100 and the group box at 109. The two buttons added
// after them take 110 and 111.
const gui::DialogTemplate NetzTabControl_Page1{
    "NetzTabControl_Page1",
    {0, 0, 262, 138},
    "",
    {"MS Shell Dlg", 8},
    Page,
    {{109, GroupBox, "GROUPBOX1", "", {4, 2, 254, 132}},
     {107, FixedText, "TXT1", "Hier können Sie VU-ZIRE mitteilen, dass die Daten", {12, 10, 240, 8}, NoWrap},
     {108, FixedText, "TXT2", "von einem anderen Computer gelesen werden sollen.", {12, 19, 240, 8}, NoWrap},
     {106, FixedText, "TXT3", "Dazu sollte jedoch bereits eine Netzverbindung existieren", {12, 28, 240, 8}, NoWrap},
     {105, FixedText, "TXT4", "und VU-ZIRE auf diesem anderen Computer", {12, 37, 240, 8}, NoWrap},
     {104, FixedText, "TXT5", "bereits installiert und JETZT gestartet sein.", {12, 46, 240, 8}, NoWrap},
     {103, FixedText, "TXT6", "Bitte geben Sie den Pfad zum neuen Datenverzeichnis ein:", {12, 60, 240, 8}, NoWrap},
     {102, FixedText, "TXT7", "Angezeigt wird zuerst die aktuelle Einstellung.", {12, 69, 240, 8}, NoWrap},
     {101, FixedText, "TXT8", "Pfadeingabe:", {12, 87, 48, 8}, NoWrap},
     {100, SingleLineEdit, "SLEPFADNETZ", "", {62, 85, 168, 12}},
     {110, PushButton, "PSHPFAD", "...", {234, 84, 18, 14}},
     {111, PushButton, "PSHTEST", "Auf uneingeschränkten Zugriff testen!", {62, 106, 168, 14}}}};
// The edit runs from 62 to 230, leaving room for the "..." button at 234. The test button below
// lines up with the edit at x 62.
VZ_REGISTER_TEMPLATE(NetzTabControl_Page1);

// Same size and frame as page 1. The wider edit, from 12 to 230, again leaves the browse button at
// 234.
const gui::DialogTemplate NetzTabControl_Page2{
    "NetzTabControl_Page2",
    {0, 0, 262, 138},
    "",
    {"MS Shell Dlg", 8},
    Page,
    {{110, GroupBox, "GROUPBOX1", "", {4, 2, 254, 132}},
     {109, FixedText, "TXT1", "Falls Sie das Datenverzeichnis auf einen Server legen", {12, 10, 240, 8}, NoWrap},
     {108, FixedText, "TXT2", "wollen, so können Sie dies hier tun. Sie brauchen lediglich", {12, 19, 240, 8}, NoWrap},
     {107, FixedText, "TXT3", "den Pfad zu diesem gewünschten Verzeichnis eingeben.", {12, 28, 240, 8}, NoWrap},
     {106, FixedText, "TXT4", "Falls es noch nicht existiert wird es angelegt und bereits", {12, 37, 240, 8}, NoWrap},
     {105, FixedText, "TXT5", "vorhandene Daten, wie auch andere wichtige Dateien, ", {12, 46, 240, 8}, NoWrap},
     {104, FixedText, "TXT6", "werden dann in das Verzeichnis kopiert.", {12, 55, 240, 8}, NoWrap},
     {103, FixedText, "TXT7", "Danach MUSS das Programm neu gestartet werden!", {12, 67, 240, 8}, NoWrap},
     {102, FixedText, "TXT8", "Bitte geben Sie gegebenenfalls den Pfad ein:", {12, 81, 240, 8}, NoWrap},
     {101,
      FixedText,
      "TXT9",
      "Beispiel:   /mnt/server/daten            (kein / am Schluß!!!)",
      {12, 90, 240, 8},
      NoWrap | NoPrefix},
     {100, SingleLineEdit, "SLESERVERPFAD", "", {12, 104, 218, 12}},
     {111, PushButton, "PSHPFADSERVER", "...", {234, 103, 18, 14}}}};
// TXT9 is the only line on either page that adds NoPrefix to NoWrap.
VZ_REGISTER_TEMPLATE(NetzTabControl_Page2);

}  // namespace vz::resources
