#pragma once

#include <QIcon>
#include <QPixmap>

namespace vz {

// The picture strip of the main menu's toolbar and items ("myRibbon": 38 pictures of 16 × 16,
// counted from 1, on a transparent ground so that they sit on any toolbar colour).
class MyRibbon {
 public:
  static QPixmap strip();
  // One picture of the strip; a null icon for a number outside it.
  static QIcon picture(int number);
};

}  // namespace vz
