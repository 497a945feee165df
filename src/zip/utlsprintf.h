#pragma once

#include <QString>
#include <vector>

#include "platform/base/value.h"

namespace vz {

// Fills a printf-style text of the zip library's messages with values: escapes (\n gives a
// carriage return and line feed), %c %s %d %i %u %x %X %%, flags "-", "#", "0", width, precision
// and "l". With no values the text comes back unchanged. A precision on a number is its least
// count of digits, as in C; on a text it cuts the text. A conversion without a value gives nothing.
QString utlSprintf(const QString& format, const std::vector<Value>& values);
// The number at the start of a text (blanks trimmed, one sign allowed).
long long utlSprintfNumber(const QString& text);

}  // namespace vz
