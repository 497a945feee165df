#include "platform/gui/menu.h"

namespace vz::resources {
using namespace vz::gui::mnu;

// The date field's context menu: the pop-up's two items show (in German, as everything the user
// reads); the item numbers reach the field.
const gui::MenuTemplate PEDateSleContextMenu{
    "PEDateSleContextMenu",
    {popup(0, 7753, "&File", "", ""), item(1, 7754, "&Heute", "", "Create a new file"),
     item(1, 7755, "&Kalender...", "", "Open a file")}};
VZ_REGISTER_MENU(PEDateSleContextMenu);

}  // namespace vz::resources
