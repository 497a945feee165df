#pragma once

#include <QByteArray>

namespace vz::db {

// Rounds half away from zero to `decimals`, as xBase does (2.675 gives 2.68 although the
// double holds 2.67499…).
double roundHalfAway(double value, int decimals);

// The number right-aligned in `width` characters with `decimals` decimals ("  -12.50");
// empty when it does not fit or is not finite. Locale-independent: the point is always ".".
QByteArray formatNumber(double value, int width, int decimals);
// The same written into out[0, width); false (out untouched) when it does not fit.
bool formatNumberInto(double value, int width, int decimals, char* out);

// Reads a number field's text: blanks around it are ignored, a blank field is 0, text that is
// no number (asterisks of an overflow) is 0.
double parseNumber(const char* text, int length);

}  // namespace vz::db
