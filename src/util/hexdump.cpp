/*
 * Turns values and byte strings into upper-case hexadecimal text. hexDumpValue chooses a form from
 * the value's type. Text is first encoded to the Ansi code page and then goes through the byte
 * overload of hexDumpString.
 */
#include "util/hexdump.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/base/codepage.h"

namespace vz {
namespace {

QString hex32(std::uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

QString hexDumpValue(const Value& value) {
  switch (value.type()) {
    case Value::Type::String:
      return hexDumpString(QStringView(value.toString()));
    case Value::Type::Number: {
      const double n = value.toNumber();
      // A whole number in range becomes its 32-bit pattern: -1 passes through int32 and gives
      // FFFFFFFF, and 255 gives 000000FF.
      if (std::floor(n) == n && n >= -2147483647.0 && n <= 4294967295.0)
        return hex32(n < 0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(n)) : static_cast<std::uint32_t>(n));
      // Fractions and out-of-range numbers show the raw double bits, high half first; for example,
      // 0.5 gives 3FE0000000000000.
      const auto bits = std::bit_cast<std::uint64_t>(n);
      return hex32(static_cast<std::uint32_t>(bits >> 32)) + hex32(static_cast<std::uint32_t>(bits));
    }
    case Value::Type::Logic:
      return hex32(value.toLogic() ? 1 : 0);
    case Value::Type::Date:
      return hex32(static_cast<std::uint32_t>(value.toDate().julian()));
    case Value::Type::Object:
      // Only the low 32 bits of the object's address are shown.
      return hex32(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value.toObject().get())));
    case Value::Type::Nil:
    case Value::Type::Symbol:
      return hex32(0);
  }
  return hex32(0);
}

QString hexDumpString(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size() * 3);
  for (char b : bytes)
    out += QStringLiteral("%1 ").arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0')).toUpper();
  return out;
}

QString hexDumpString(QStringView text) { return hexDumpString(encode(CodePage::Ansi, text)); }

}  // namespace vz
