/*
 * An account editor: a grid of accounts on top, then a frame holding fields for a new
 * budget-position number and a new description, with a rename button beneath them. Schließen
 * stands alone at the bottom right. The frame spans y 110 to 178 and Schließen starts at 184. The
 * labels state limits of 15 and 10 characters.
 */
#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// An account gets a new budget position and description.
const gui::DialogTemplate DLGEDITKONTO_VO{
    "DLGEDITKONTO_VO",
    {0, 0, 300, 202},
    "Etat-Konten",
    {"MS Shell Dlg", 8},
    0,
    {
        {100, Grid, "BKONTEN", "", {6, 6, 288, 100}},
        {101, GroupBox, "GROUPBOX1", "", {6, 110, 288, 68}},
        {102, FixedText, "FIXEDTEXT1", "Neue Haushaltstellen-Nr. (max. 15)", {14, 124, 130, 10}},
        {103, SingleLineEdit, "SLENEU1", "", {150, 122, 76, 12}},
        {104, FixedText, "FIXEDTEXT2", "Neue Kontobezeichnung (max. 10)", {14, 142, 130, 10}},
        {105, SingleLineEdit, "SLENEU2", "", {150, 140, 56, 12}},
        {106, PushButton, "PSHDOIT", "Konto umbenennen", {150, 158, 76, 14}},
        {107, PushButton, "PSHCLOSE", "&Schließen", {244, 184, 50, 14}},
    }};
VZ_REGISTER_TEMPLATE(DLGEDITKONTO_VO);

}  // namespace vz::resources
