/*
 * Checks key encodings and collation on their own, without an index file: character order against
 * a listed reference order, numeric and date keys against their values, and keys built from
 * values.
 */
#include <gtest/gtest.h>

#include <QList>
#include <algorithm>
#include <limits>

#include "platform/base/value.h"
#include "platform/db/cdxkey.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::db;

TEST(CdxKey, CollationIsTheReferenceEnginesOrder) {
  // The fixture lists the bytes 01..FF in the order the reference engine sorts them.
  const QList<QByteArray> listed = test::readFile(test::fixture("xbase/collation-order.txt")).simplified().split(' ');
  // Bytes 01 to FF give 255 entries, and byte 00 is not listed.
  ASSERT_EQ(listed.size(), 255);
  std::vector<int> bytes;
  for (const QByteArray& hex : listed) bytes.push_back(hex.toInt(nullptr, 16));
  std::vector<int> ours(bytes);
  // Sorting the listed bytes as one-byte keys with cdxCompareKeys must give back the listed order
  // exactly.
  std::sort(ours.begin(), ours.end(), [](int a, int b) {
    const char ca = static_cast<char>(a);
    const char cb = static_cast<char>(b);
    return cdxCompareKeys(CdxKeyType::Character, &ca, &cb, 1) < 0;
  });
  EXPECT_EQ(ours, bytes);
}

TEST(CdxKey, NumericKeysSortLikeTheirValues) {
  const std::vector<double> values = {
      -std::numeric_limits<double>::max(), -1e9, -49.59, -1, -0.01, 0, 0.01, 0.58, 1, 2, 10, 1e9,
      std::numeric_limits<double>::max()};
  // Each adjacent pair must compare in order, and the smaller value must round-trip through
  // cdxNumericValue.
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const QByteArray a = cdxNumericKey(values[i]);
    const QByteArray b = cdxNumericKey(values[i + 1]);
    EXPECT_LT(cdxCompareKeys(CdxKeyType::Numeric, a.constData(), b.constData(), 8), 0) << values[i];
    EXPECT_EQ(cdxNumericValue(a), values[i]);
  }
  // Negative zero must encode like zero, or the two would sort apart.
  EXPECT_EQ(cdxNumericKey(-0.0), cdxNumericKey(0.0));
  // Bytes as the reference engine writes them (amount 0.58 and the empty date).
  EXPECT_EQ(cdxNumericKey(0.58).toHex(), "bfe28f5c28f5c28f");
  EXPECT_EQ(cdxDateKey(Date()).toHex(), "8000000000000000");
}

TEST(CdxKey, DateKeysAreJulianDaysAndTheEmptyDateComesFirst) {
  const Date d = Date::fromYmd(2025, 1, 1);
  EXPECT_EQ(cdxDateKey(d).toHex(), "c142c60280000000");
  EXPECT_EQ(cdxDateValue(cdxDateKey(d)), d);
  // The empty date must sort before any real date, here the first day of 1900.
  EXPECT_LT(cdxDateKey(Date()), cdxDateKey(Date::fromYmd(1900, 1, 1)));
  EXPECT_LT(cdxDateKey(Date::fromYmd(1999, 12, 31)), cdxDateKey(Date::fromYmd(2000, 1, 1)));
}

TEST(CdxKey, KeysOfValues) {
  // Character keys are padded with spaces or cut to the length, and the accented letter becomes a
  // single byte.
  EXPECT_EQ(cdxKeyOf(Value(QStringLiteral("Müller")), 8), QByteArray("M\xfcller  "));
  EXPECT_EQ(cdxKeyOf(Value(QStringLiteral("Überlange Zeile")), 5), QByteArray("\xdc"
                                                                              "berl"));
  // For numbers the length argument has no effect: length 3 still gives the full numeric key.
  EXPECT_EQ(cdxKeyOf(Value(12.5), 3), cdxNumericKey(12.5));
  EXPECT_EQ(cdxKeyOf(Value(true), 1), QByteArray("T"));
  EXPECT_EQ(cdxKeyTypeOf(Value(Date::fromYmd(2024, 2, 29))), CdxKeyType::Date);
  EXPECT_EQ(cdxKeyTypeOf(Value(QStringLiteral("x"))), CdxKeyType::Character);
}
