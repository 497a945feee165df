/*
 * A small wait notice without system menu: one centred line inside a frame. It is placed at 36, 66
 * rather than at 0, 0.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

const gui::DialogTemplate dlgAnzeige_vo{
    "dlgAnzeige_vo",
    {36, 66, 263, 32},
    "Bitte warten",
    {"MS Shell Dlg", 8},
    NoSysMenu,
    {
        {100, FixedText, "TXTANZEIGE", "Bearbeitung im Gange...", {10, 11, 241, 13}, AlignCenter},
        {101, GroupBox, "GROUPBOX1", "", {4, 1, 253, 26}},
    }};
VZ_REGISTER_TEMPLATE(dlgAnzeige_vo);

}  // namespace vz::resources
