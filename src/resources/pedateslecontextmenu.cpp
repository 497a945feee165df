#include "platform/gui/menu.h"

namespace vz::resources {
using namespace vz::gui::mnu;

// The date field's context menu: the pop-up's two items show; the item numbers reach the field.
const gui::MenuTemplate PEDateSleContextMenu{
    "PEDateSleContextMenu",
    {popup(0, 7753, "&File", "", ""), item(1, 7754, "&Today", "", "Create a new file"),
     item(1, 7755, "&Calendar...", "", "Open a file")}};
VZ_REGISTER_MENU(PEDateSleContextMenu);

}  // namespace vz::resources
