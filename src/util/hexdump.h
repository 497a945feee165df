#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include "platform/base/value.h"

namespace vz {

// Hexadecimal text of a value, upper-case digits:
// a text: hexDumpString of its Windows-1252 bytes;
// a whole number from -2,147,483,647 to 4,294,967,295: eight digits of its 32-bit value (two's
// complement for negative numbers);
// any other number: sixteen digits, the eight-byte floating-point form, high half first;
// anything else: eight digits of its 32-bit value (logic 1/0, a date's day number, nil 0).
QString hexDumpValue(const Value& value);

// Two digits and one blank for every byte ("AB" gives "41 42 ").
QString hexDumpString(const QByteArray& bytes);
QString hexDumpString(QStringView text);

}  // namespace vz
