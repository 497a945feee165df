#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// Facts about the workstation, the program and its directories; one directory can be opened in
// the file manager.
const gui::DialogTemplate DLGSYSINFO_VO{
    "DLGSYSINFO_VO",
    {26, 37, 548, 180},
    "Systeminfo",
    {"MS Shell Dlg", 8},
    Resizable | NoSysMenu,
    {
        {100,
         MultiLineEdit,
         "MLINFO",
         "",
         {4, 19, 538, 142},
         ReadOnly | HScroll | VScroll | Sunken | Fill,
         {"Microsoft Sans Serif", 10}},
        {101, PushButton, "PSHOK", "OK", {489, 163, 53, 13}, FollowBottomRight},
        {102, ComboBox, "CMBPFADE", "", {6, 3, 82, 48}, DropDownList | VScroll},
        {103, PushButton, "PSHEXPLORER", "<--- Ordner im Dateimanager öffnen", {88, 3, 130, 13}},
    }};
VZ_REGISTER_TEMPLATE(DLGSYSINFO_VO);

}  // namespace vz::resources
