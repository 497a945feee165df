/*
 * Sets up the grey fixed-text controls and the named colour, brush and font sets that painting
 * code builds when it needs them; each set is a plain value that its constructor fills fresh.
 */
#include "controls/myfixedtext.h"

#include "platform/gui/fonts.h"

namespace vz {

MyFixedText::MyFixedText(gui::Window* owner, int id) : gui::FixedText(owner, id) {
  // The text sits on grey 236, 236, 236, and each control gets a font made for it alone.
  setBackground(QBrush(QColor(236, 236, 236)));
  setFont(gui::makeFont(u"Courier New", 9));
}

// The font comes from the MyFixedText constructor.
Stat_FixedText::Stat_FixedText(gui::Window* owner, int id) : MyFixedText(owner, id) {
  setBackground(QBrush(QColor(236, 236, 236)));
}

Fonts::Fonts() : msSerif8(gui::makeFont(u"MS Serif", 8)) {}

Colors::Colors()
    : white(255, 255, 255),
      black(0, 0, 0),
      red(255, 0, 0),
      blue(0, 0, 255),
      gray(128, 128, 128),
      brown(192, 96, 0),
      mediumGreen(0, 160, 0),
      darkBlue(0, 0, 128),
      darkGreen(0, 128, 0),
      darkRed(192, 0, 0) {}

Brushes::Brushes() {
  // Red, brown and dark green come from Colors; the other brushes take their own values.
  const Colors c;
  red = QBrush(c.red);
  brown = QBrush(c.brown);
  yellow = QBrush(QColor(255, 255, 0));
  blue = QBrush(QColor(0, 255, 255));
  green = QBrush(QColor(128, 255, 0));
  orange = QBrush(QColor(255, 128, 0));
  black = QBrush(QColor(0, 0, 0));
  cyan = QBrush(QColor(0, 255, 255));
  pink = QBrush(QColor(255, 128, 192));
  purple = QBrush(QColor(128, 128, 255));
  marshy = QBrush(QColor(192, 192, 0));
  lightGray = QBrush(QColor(240, 240, 240));
  mediumGray = QBrush(QColor(192, 192, 192));
  darkGray = QBrush(QColor(104, 104, 104));
  systemGray = QBrush(QColor(150, 155, 160));
  darkGreen = QBrush(c.darkGreen);
}

}  // namespace vz
