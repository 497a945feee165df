#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>

#include "platform/gui/controls.h"

namespace vz {

// A fixed text on light grey (236, 236, 236) in its own 9-point "Courier New": the value displays
// of the restore dialog.
class MyFixedText : public gui::FixedText {
  Q_OBJECT
 public:
  MyFixedText(gui::Window* owner, int id);
};

// The same look, for status texts.
class Stat_FixedText : public MyFixedText {
  Q_OBJECT
 public:
  Stat_FixedText(gui::Window* owner, int id);
};

// Named drawing objects that a painting window creates for agreed values.
struct Fonts {
  Fonts();
  QFont msSerif8;
};

struct Colors {
  Colors();
  QColor white;
  QColor black;
  QColor red;
  QColor blue;
  QColor gray;
  QColor brown;
  QColor mediumGreen;
  QColor darkBlue;
  QColor darkGreen;
  QColor darkRed;
};

// The program's names: blue is 0, 255, 255 and green 128, 255, 0.
struct Brushes {
  Brushes();
  QBrush red;
  QBrush brown;
  QBrush yellow;
  QBrush blue;
  QBrush green;
  QBrush orange;
  QBrush black;
  QBrush cyan;
  QBrush pink;
  QBrush purple;
  QBrush marshy;
  QBrush lightGray;
  QBrush mediumGray;
  QBrush darkGray;
  QBrush systemGray;
  QBrush darkGreen;
};

}  // namespace vz
