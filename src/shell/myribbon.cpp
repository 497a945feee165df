/*
 * Loads the strip image by its name and cuts single 16 × 16 pictures out of it, giving an empty
 * icon when a cut is null.
 */
#include "shell/myribbon.h"

#include "shell/menshell_def.h"
#include "platform/gui/images.h"

namespace vz {

QPixmap MyRibbon::strip() { return gui::bitmap(QString::fromLatin1(kRibbonName)); }

QIcon MyRibbon::picture(int number) {
  const QPixmap p = gui::stripPicture(strip(), number, QSize(kRibbonPictureSize, kRibbonPictureSize));
  return p.isNull() ? QIcon() : QIcon(p);
}

}  // namespace vz
