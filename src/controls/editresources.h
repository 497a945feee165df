#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>

namespace vz {

// The controls' start-up step: puts the shared edit-field font and the two field backgrounds into
// the global store under EDITFONT ("Courier New", 9 point), BRUSHFOCUS (light blue 158, 211, 253)
// and BRUSHNOTFOCUS (white), before any window exists. Running it again replaces the three entries.
// (Named for what it starts: a C++ name may not begin with two underscores.)
void controlsStart();

// The three shared objects as the global store holds them; when the store has none (controlsStart
// has not run), the same values made on the spot.
QFont editFont();
QBrush brushFocus();
QBrush brushNotFocus();

// The row colours of the browse grids; a list window makes a brush of br_Normal() for its grid.
class QuillmarColors {
 public:
  QuillmarColors();
  QColor br_Normal() const { return m_normal; }  // 197, 240, 255 pale blue
  QColor br_Male() const { return m_male; }      // 255, 255, 187 pale yellow
  QColor br_Female() const { return m_female; }  // 151, 255, 151 pale green

 private:
  QColor m_female;
  QColor m_male;
  QColor m_normal;
};

// The background of a focused right-aligned entry field (light yellow 255, 255, 187).
inline QColor rightSleFocusColor() { return QColor(255, 255, 187); }

}  // namespace vz
