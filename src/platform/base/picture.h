#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "platform/base/value.h"

namespace vz {

// xBase display pictures with the German separators the program runs with.
//
// Numbers: "9" and "#" are digit places, "," a thousands separator (shown as "."), the first "."
// the decimal point (shown as ","); any other character stands as it is. The number is rounded
// to the picture's decimals (half away from zero) and right-aligned on the digit places; a
// separator or other character left of the first digit becomes a blank; a minus sign takes the
// place left of the first digit. A number that does not fit fills the whole width with "*".
//   transform(1234567.891, "9,999,999.99") == "1.234.567,89"
//   transform(12.5, "9,999,999.99")        == "       12,50"
//
// Texts: "9", "#", "X", "A", "N", "L", "Y" and "!" take the character at the same position of the
// text ("!" in upper case); other picture characters replace it. The result has the picture's
// width, padded with blanks.
//   transform("12122026", "99999999") == "12122026";  transform("12.12.2026", "99.99.9999") as is
//
// A leading function part "@..." followed by a blank may give: "R" (texts: picture characters
// other than places are inserted instead of replacing a character, "1234" through "@R 99:99"
// gives "12:34"), "Z" (numbers: zero shows as blanks), "!" (texts: all upper case).
//
// An empty picture gives the number with "," as decimal separator and no trailing zeros.
QString transform(double number, QStringView picture);
QString transform(QStringView text, QStringView picture);
// Dates show as "DD.MM.YYYY" whatever the picture; logic values as "T"/"F"; nil as blanks.
QString transform(const Value& value, QStringView picture);

// Reads German number text back: blanks around, an optional sign, digits with "." as thousands
// separator and "," as decimal separator ("-1.234.567,89", "12,5", "7"). Anything else, an empty
// text or a filled overflow ("***") gives std::nullopt.
std::optional<double> readNumber(QStringView text);
// Reads text shown through a number picture: the picture's literal characters (other than the
// separators) are dropped at their positions first, so "12:34" through "99:99" gives 1234.
std::optional<double> readNumber(QStringView text, QStringView picture);

// Rounds half away from zero to `decimals` places, as xBase does for display and storage.
double roundHalfAway(double number, int decimals);

}  // namespace vz
