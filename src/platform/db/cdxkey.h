#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <array>
#include <cstdint>

#include "platform/base/codepage.h"
#include "platform/base/date.h"

namespace vz {
class Value;
}

namespace vz::db {

// How the bytes of an index key are read. The compound index file does not record it: the
// table layer knows it from the key expression's result type.
enum class CdxKeyType { Character, Numeric, Date };

inline constexpr int kCdxNumericKeyLength = 8;
inline constexpr int kCdxMaxKeyLength = 240;

// Sort weight of each byte in character keys: Windows-1252 byte order, except that Ä Ö Ü
// follow A O U directly and ä ö ß ü follow a o s u directly. Keys keep their own bytes in the
// file; only the comparison uses the weights.
const std::array<std::uint8_t, 256>& cdxCollation();

// Compares two keys of `length` bytes in the order of the key type (negative, 0, positive).
int cdxCompareKeys(CdxKeyType type, const char* a, const char* b, int length);

// The byte that fills a key's unused tail: blank for character keys, zero for the others.
inline char cdxFillByte(CdxKeyType type) { return type == CdxKeyType::Character ? ' ' : '\0'; }

// Character key: the ANSI bytes, cut or blank-padded to `length`.
QByteArray cdxCharacterKey(QByteArrayView bytes, int length);
QByteArray cdxCharacterKey(QStringView text, int length, CodePage cp = CodePage::Ansi);

// Numeric key: the IEEE double in big-endian order with the sign bit set for values >= 0 and
// every bit inverted for negative values, so that byte order is numeric order.
QByteArray cdxNumericKey(double value);
// The same key written to `out` (kCdxNumericKeyLength bytes).
void cdxPutNumericKey(double value, char* out);
double cdxNumericValue(QByteArrayView key);

// Date key: the Julian day number encoded as a numeric key; the empty date is 0 and sorts first.
QByteArray cdxDateKey(Date date);
Date cdxDateValue(QByteArrayView key);

// The key type that an expression result of this value gives (logic values index as "T"/"F").
CdxKeyType cdxKeyTypeOf(const Value& value);
// The key of a value: strings are cut or padded to `length` (ignored for numbers and dates).
QByteArray cdxKeyOf(const Value& value, int length, CodePage cp = CodePage::Ansi);

}  // namespace vz::db
