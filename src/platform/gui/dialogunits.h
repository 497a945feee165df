#pragma once

#include <QFont>
#include <QRect>

#include "platform/gui/dialogtemplate.h"

namespace vz::gui {

// Dialog units of a font, as the Windows dialog manager computes them: the base width is the
// average width of the 52 Latin letters (rounded up at the half), the base height the font's line
// height; x pixels = units × base width / 4, y pixels = units × base height / 8.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int baseWidth, int baseHeight) : m_baseX(baseWidth), m_baseY(baseHeight) {}

  int baseX() const { return m_baseX; }
  int baseY() const { return m_baseY; }

  int x(int units) const;
  int y(int units) const;
  QRect rect(const DlgRect& r) const;
  QSize size(int widthUnits, int heightUnits) const { return {x(widthUnits), y(heightUnits)}; }
  // Pixels back to dialog units (rounded), e.g. to report a control's place.
  int unitsX(int pixels) const;
  int unitsY(int pixels) const;

 private:
  int m_baseX;
  int m_baseY;
};

}  // namespace vz::gui
