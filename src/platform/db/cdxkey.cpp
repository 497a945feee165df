/*
 * Builds and compares the byte forms of index keys. Character keys are the text's bytes cut or
 * blank-padded to a fixed length and are ordered through a collation table built once. Numeric and
 * date keys are 8-byte big-endian doubles whose bits are transformed so that plain byte order
 * matches numeric order. cdxKeyOf chooses the encoding from a Value's type, as cdxKeyTypeOf
 * reports it, and logic values become one-byte character keys.
 */
#include "platform/db/cdxkey.h"

#include <cstring>

#include "platform/base/value.h"

namespace vz::db {

namespace {

std::array<std::uint8_t, 256> buildCollation() {
  // Each umlaut and ß is sorted right behind its base letter.
  struct Follow {
    unsigned char base;
    unsigned char follower;
  };
  static constexpr Follow kFollows[] = {{'A', 0xC4}, {'O', 0xD6}, {'U', 0xDC}, {'a', 0xE4},
                                        {'o', 0xF6}, {'s', 0xDF}, {'u', 0xFC}};
  auto isFollower = [](int b) {
    for (const Follow& f : kFollows)
      if (f.follower == b) return true;
    return false;
  };
  // Weights are handed out in rising byte order, and each follower takes the weight right after
  // its base. For example, if 'A' gets w then 0xC4 gets w+1 and 'B' gets w+2. Every byte receives
  // exactly one weight, so the largest is 255 and fits in a uint8.
  std::array<std::uint8_t, 256> weight{};
  int next = 0;
  weight[0] = static_cast<std::uint8_t>(next++);
  for (int b = 1; b < 256; ++b) {
    if (isFollower(b)) continue;
    weight[b] = static_cast<std::uint8_t>(next++);
    for (const Follow& f : kFollows)
      if (f.base == b) weight[f.follower] = static_cast<std::uint8_t>(next++);
  }
  return weight;
}

// The most significant byte goes to out[0], so memcmp on the result compares the high bits first.
void putBigEndian(char* out, std::uint64_t bits) {
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
}

}  // namespace

const std::array<std::uint8_t, 256>& cdxCollation() {
  static const std::array<std::uint8_t, 256> table = buildCollation();
  return table;
}

int cdxCompareKeys(CdxKeyType type, const char* a, const char* b, int length) {
  // Numeric and date keys need no table, because their encoding already makes byte order equal
  // value order.
  if (type != CdxKeyType::Character) return std::memcmp(a, b, static_cast<size_t>(length));
  const auto& w = cdxCollation();
  for (int i = 0; i < length; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return static_cast<int>(w[ca]) - static_cast<int>(w[cb]);
  }
  return 0;
}

QByteArray cdxCharacterKey(QByteArrayView bytes, int length) {
  QByteArray key(length, ' ');
  // Input longer than length is cut, and shorter input keeps the blank tail from the constructor.
  std::memcpy(key.data(), bytes.data(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), length)));
  return key;
}

QByteArray cdxCharacterKey(QStringView text, int length, CodePage cp) {
  return cdxCharacterKey(QByteArrayView(encode(cp, text)), length);
}

void cdxPutNumericKey(double value, char* out) {
  if (value == 0.0) value = 0.0;  // -0.0 and 0.0 are one key
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // Inverting a negative value's bits reverses their order and puts them below every non-negative
  // key. For example, 1.0 (0x3FF0…) becomes 0xBFF0…, while -1.0 (0xBFF0…) becomes 0x400F….
  if (bits & (std::uint64_t{1} << 63))
    bits = ~bits;
  else
    bits |= std::uint64_t{1} << 63;
  putBigEndian(out, bits);
}

QByteArray cdxNumericKey(double value) {
  QByteArray key(kCdxNumericKeyLength, Qt::Uninitialized);
  cdxPutNumericKey(value, key.data());
  return key;
}

double cdxNumericValue(QByteArrayView key) {
  std::uint64_t bits = 0;
  for (int i = 0; i < kCdxNumericKeyLength; ++i)
    bits = (bits << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  // A set top bit means the value was non-negative, so only that bit is cleared; otherwise the
  // inversion is undone.
  if (bits & (std::uint64_t{1} << 63))
    bits &= ~(std::uint64_t{1} << 63);
  else
    bits = ~bits;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

QByteArray cdxDateKey(Date date) { return cdxNumericKey(static_cast<double>(date.julian())); }

Date cdxDateValue(QByteArrayView key) { return Date::fromJulian(static_cast<std::int32_t>(cdxNumericValue(key))); }

CdxKeyType cdxKeyTypeOf(const Value& value) {
  switch (value.type()) {
    case Value::Type::Number:
      return CdxKeyType::Numeric;
    case Value::Type::Date:
      return CdxKeyType::Date;
    default:
      return CdxKeyType::Character;
  }
}

QByteArray cdxKeyOf(const Value& value, int length, CodePage cp) {
  switch (value.type()) {
    case Value::Type::Number:
      return cdxNumericKey(value.toNumber());
    case Value::Type::Date:
      return cdxDateKey(value.toDate());
    case Value::Type::Logic:
      return cdxCharacterKey(QByteArrayView(value.toLogic() ? "T" : "F"), length);
    default:
      return cdxCharacterKey(QStringView(value.toString()), length, cp);
  }
}

}  // namespace vz::db
