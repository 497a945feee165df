#include "platform/gui/dialogtemplate.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The splash: a pop-up without title bar; its window text is never shown. The line of text takes
// the dialog's bottom rows, right below the picture.
const gui::DialogTemplate SplashScreen{"SplashScreen",
                                       {0, 0, 293, 74},
                                       "QX starten",
                                       {"MS Shell Dlg", 8},
                                       NoCaption | NoSysMenu,
                                       {{100, FixedBitmap, "BMPSPLASH", "Splash_bmp", {0, 0, 293, 60}},
                                        {101,
                                         FixedText,
                                         "TXTSPLASH",
                                         "Etat- und Inventarverwaltung in der Schule",
                                         {0, 60, 293, 14},
                                         AlignCenter | Sunken | NoWrap,
                                         {"MS Sans Serif", 10, true}}}};
VZ_REGISTER_TEMPLATE(SplashScreen);

}  // namespace vz::resources
