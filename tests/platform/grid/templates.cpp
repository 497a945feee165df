// The bookings window of the grid tests: a grid over the table and a form of its fields.
#include "platform/gui/dialogtemplate.h"

namespace vz::test {

using namespace vz::gui::dlg;

// A resizable window 320 by 210 with rects as x, y, width and height. The grid BBUCHUNG fills it
// as the window grows. The labels and edits for KONTO, EMPF, BETRAG and B_DATUM follow the bottom
// edge, and the close button follows the bottom right corner. An ampersand in a label marks its
// access key, and BETRAG is also right-aligned.
const gui::DialogTemplate testBuchungen{
    "testBuchungen",
    {0, 0, 320, 210},
    "Buchungen",
    {"MS Shell Dlg", 8},
    Resizable,
    {
        {100, Grid, "BBUCHUNG", "", {7, 7, 306, 110}, Fill},
        {101, FixedText, "FTKONTO", "&Konto:", {7, 124, 40, 8}, FollowBottom},
        {102, SingleLineEdit, "KONTO", "", {50, 122, 130, 12}, FollowBottom},
        {103, FixedText, "FTEMPF", "&Empfänger:", {7, 140, 40, 8}, FollowBottom},
        {104, SingleLineEdit, "EMPF", "", {50, 138, 90, 12}, FollowBottom},
        {105, FixedText, "FTBETRAG", "&Betrag:", {7, 156, 40, 8}, FollowBottom},
        {106, SingleLineEdit, "BETRAG", "", {50, 154, 60, 12}, FollowBottom | AlignRight},
        {107, FixedText, "FTDATUM", "&Datum:", {150, 156, 30, 8}, FollowBottom},
        {108, SingleLineEdit, "B_DATUM", "", {183, 154, 50, 12}, FollowBottom},
        {109, PushButton, "PSHCLOSE", "&Schließen", {263, 189, 50, 14}, FollowBottomRight},
    }};
// Makes the template known under its name so a window can be built from it.
VZ_REGISTER_TEMPLATE(testBuchungen);

// An edit window 200 by 70 without the Resizable style and without edge flags on its controls. It
// holds one EMPF edit with its label, OK as the default button, and a cancel button.
const gui::DialogTemplate testBuchungEdit{"testBuchungEdit",
                                          {0, 0, 200, 70},
                                          "Buchung ändern",
                                          {"MS Shell Dlg", 8},
                                          0,
                                          {
                                              {101, FixedText, "FTEMPF", "&Empfänger:", {7, 9, 40, 8}},
                                              {102, SingleLineEdit, "EMPF", "", {50, 7, 90, 12}},
                                              {103, PushButton, "PSHOK", "OK", {88, 50, 50, 14}, DefaultButton},
                                              {104, PushButton, "PSHCANCEL", "Abbrechen", {143, 50, 50, 14}},
                                          }};
// Registered in the same way as testBuchungen.
VZ_REGISTER_TEMPLATE(testBuchungEdit);

}  // namespace vz::test
