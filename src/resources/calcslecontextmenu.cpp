/*
 * Defines a two-entry context menu, a File popup and a Calculator item with a hint text, and
 * registers it by name.
 */
#include "platform/gui/menu.h"

namespace vz::resources {
using namespace vz::gui::mnu;

const gui::MenuTemplate CalcSLEContextMenu{
    "CalcSLEContextMenu",
    {popup(0, 24327, "&File", "_FILE"), item(1, 24328, "&Calculator", "FILE_CALCULATOR", "Popup Calculator")}};
VZ_REGISTER_MENU(CalcSLEContextMenu);

}  // namespace vz::resources
