#include "platform/gui/dialogtemplate.h"
#include "lieferantcontrols.h"

namespace vz::resources {

// A supplier changed: the eight fields of a supplier in one column.
const gui::DialogTemplate dlgEditLieferant_vo{
    "dlgEditLieferant_vo", {0, 0, 230, 150}, "Lieferant bearbeiten", {"MS Shell Dlg", 8}, 0, lieferantControls()};
VZ_REGISTER_TEMPLATE(dlgEditLieferant_vo);

}  // namespace vz::resources
