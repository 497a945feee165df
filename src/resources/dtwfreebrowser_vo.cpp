#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The free table browser: a grid over every field of any table.
const gui::DialogTemplate DTWFREEBROWSER_VO{
    "DTWFREEBROWSER_VO",
    {12, 11, 525, 278},
    "dtaWindow Caption",
    {"MS Shell Dlg", 8},
    Resizable,
    {
        {100, Grid, "BROWSER", "", {3, 3, 518, 254}, Fill},
        {101, PushButton, "PSHCLOSE", "&Schließen", {454, 260, 67, 16}, FollowBottomRight},
        {102, PushButton, "PSHHILFE", "&Hilfe", {3, 260, 67, 16}, FollowBottom},
    }};
VZ_REGISTER_TEMPLATE(DTWFREEBROWSER_VO);

}  // namespace vz::resources
