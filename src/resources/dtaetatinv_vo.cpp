/*
 * Lays out the form that takes a booking into the inventory. A subject field sits in the top
 * frame. A middle frame holds kind, classes, location, quantity, title, archive number, author and
 * curriculum area, with "..." buttons beside kind and location. A bottom frame holds purchase
 * date, unit price in euro and source. The edit fields are named in capitals after the data (FACH,
 * ART, PREIS) rather than with the SLE prefix the other dialogs use.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// A booking taken into the inventory: the subject, the item's fields, the purchase.
const gui::DialogTemplate dtaEtatInv_vo{
    "dtaEtatInv_vo",
    {0, 0, 300, 262},
    "Etat -> Inventar",
    {"MS Shell Dlg", 8},
    Resizable,
    {{100, GroupBox, "FRM1", "", {5, 2, 140, 26}},
     {101, FixedText, "TXT1", "Fach", {13, 12, 60, 10}, NoWrap},
     {102, SingleLineEdit, "FACH", "", {80, 10, 40, 12}},
     {103, GroupBox, "FRM2", "", {5, 32, 290, 128}, GrowWidth},
     {104, FixedText, "TXT2", "Art des Lehrmittels", {13, 42, 80, 10}, NoWrap},
     {105, SingleLineEdit, "ART", "", {100, 40, 110, 12}},
     {106, PushButton, "PSHART", "...", {214, 40, 16, 12}},
     {107, FixedText, "TXT3", "Klassen", {13, 56, 80, 10}, NoWrap},
     {108, SingleLineEdit, "KL_ST", "", {100, 54, 30, 12}},
     {109, FixedText, "TXT4", "Standort", {13, 70, 80, 10}, NoWrap},
     {110, SingleLineEdit, "ORT", "", {100, 68, 110, 12}},
     {111, PushButton, "PSHRAUM", "...", {214, 68, 16, 12}},
     {112, FixedText, "TXT5", "Menge", {13, 84, 80, 10}, NoWrap},
     {113, SingleLineEdit, "MENGE", "", {100, 82, 30, 12}, AlignRight},
     {114, FixedText, "TXT6", "Titel", {13, 98, 80, 10}, NoWrap},
     {115, SingleLineEdit, "TITEL", "", {100, 96, 185, 12}, GrowWidth},
     {116, FixedText, "TXT7", "Archivnummer", {13, 112, 80, 10}, NoWrap},
     {117, SingleLineEdit, "ARCH_NR", "", {100, 110, 110, 12}},
     {118, FixedText, "TXT8", "Autor", {13, 126, 80, 10}, NoWrap},
     {119, SingleLineEdit, "AUTOR", "", {100, 124, 110, 12}},
     {120, FixedText, "TXT9", "Lehrplanbereich", {13, 140, 80, 10}, NoWrap},
     {121, SingleLineEdit, "LP_BER", "", {100, 138, 185, 12}, GrowWidth},
     {122, GroupBox, "FRM3", "", {5, 164, 290, 70}, GrowWidth},
     {123, FixedText, "TXT10", "Anschaffung am", {13, 174, 80, 10}, NoWrap},
     {124, SingleLineEdit, "WANN", "", {100, 172, 60, 12}},
     {125, FixedText, "TXT11", "Einzelpreis (EURO)", {13, 190, 80, 10}, NoWrap},
     {126, SingleLineEdit, "PREIS", "", {100, 188, 60, 12}, AlignRight},
     {127, FixedText, "TXT12", "Bezugsquelle", {13, 206, 80, 10}, NoWrap},
     {128, SingleLineEdit, "WO", "", {100, 204, 140, 12}},
     {129, PushButton, "PSHOK", "&OK", {175, 241, 55, 15}, FollowBottomRight},
     {130, PushButton, "PSHCANCEL", "&Abbruch", {240, 241, 55, 15}, FollowBottomRight}}};
// On resize, the two lower frames and the title and curriculum fields carry GrowWidth, and OK and
// Abort follow the bottom-right corner. The other fields keep their place and size. Rows in the
// middle frame are 14 units apart (40 up to 138), and rows in the purchase frame are 16 apart
// (172, 188, 204).
VZ_REGISTER_TEMPLATE(dtaEtatInv_vo);

}  // namespace vz::resources
