#include "platform/gui/dialogtemplate.h"
#include "lieferantcontrols.h"

namespace vz::resources {

// A new supplier: the eight fields of a supplier in one column.
const gui::DialogTemplate dlgNeuLieferant_vo{
    "dlgNeuLieferant_vo", {0, 0, 230, 150}, "Neuer Lieferant", {"MS Shell Dlg", 8}, 0, lieferantControls()};
VZ_REGISTER_TEMPLATE(dlgNeuLieferant_vo);

}  // namespace vz::resources
