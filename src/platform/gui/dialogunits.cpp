#include "platform/gui/dialogunits.h"

#include <QFontMetrics>

namespace vz::gui {

namespace {
// a × b / c rounded half away from zero, as MulDiv does.
int mulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  const long long q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
  return static_cast<int>(q);
}
}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics fm(font);
  const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  m_baseX = (letters / 26 + 1) / 2;
  m_baseY = fm.height();
  if (m_baseX < 1) m_baseX = 1;
  if (m_baseY < 1) m_baseY = 1;
}

int DialogUnits::x(int units) const { return mulDiv(units, m_baseX, 4); }
int DialogUnits::y(int units) const { return mulDiv(units, m_baseY, 8); }
int DialogUnits::unitsX(int pixels) const { return mulDiv(pixels, 4, m_baseX); }
int DialogUnits::unitsY(int pixels) const { return mulDiv(pixels, 8, m_baseY); }

QRect DialogUnits::rect(const DlgRect& r) const {
  // Both corners are converted, so adjacent controls stay adjacent after rounding.
  const int left = x(r.x);
  const int top = y(r.y);
  return QRect(left, top, x(r.x + r.width) - left, y(r.y + r.height) - top);
}

}  // namespace vz::gui
