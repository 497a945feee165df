#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The budget accounts window: the accounts of the active year in a grid, account buttons above,
// the other buttons below.
const gui::DialogTemplate DTAETAT_VO{
    "DTAETAT_VO",
    {10, 10, 470, 252},
    "DataWindow Caption",
    {"MS Shell Dlg", 8},
    Resizable,
    {
        {100, Grid, "BETAT1", "", {4, 22, 462, 206}, Fill},
        {101, PushButton, "PSHHILFE", "&Hilfe", {4, 234, 50, 14}, FollowBottom},
        {102, PushButton, "PSHSUMME", "Su&mmen", {198, 234, 50, 14}, FollowBottomRight},
        {103, PushButton, "PSHDRUCKEN", "&Drucken", {250, 234, 50, 14}, FollowBottomRight},
        {104, PushButton, "PSHSUCHEN", "S&uchen", {302, 234, 50, 14}, FollowBottomRight},
        {105, PushButton, "PSHBUCHEN", "&Buchungen", {354, 234, 50, 14}, FollowBottomRight},
        {106, PushButton, "PSHCLOSE", "&Schließen", {416, 234, 50, 14}, FollowBottomRight},
        {107, PushButton, "PSHNEUKONTO", "&Neues Konto", {4, 4, 62, 14}},
        {108, PushButton, "PSHKILLKONTO", "Konto &löschen", {70, 4, 62, 14}},
    }};
VZ_REGISTER_TEMPLATE(DTAETAT_VO);

}  // namespace vz::resources
