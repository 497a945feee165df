/*
 * Tests picture formatting of numbers, texts and values, and the reverse reading of German
 * numbers. Pictures are written with English separators, and the shown text uses German ones. The
 * last test formats numbers and reads them back to check that the two directions agree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/picture.h"

using namespace vz;

// A number that does not fit, including a negative one with no place left for its sign, fills the
// whole width with asterisks, as NaN does; @Z turns a zero into blanks, and an empty picture gives
// the shortest form.
TEST(Picture, NumbersShowWithGermanSeparators) {
  struct Case {
    double number;
    const char16_t* picture;
    const char16_t* shown;
  } cases[] = {
      {1234567.891, u"9,999,999.99", u"1.234.567,89"},
      {12.5, u"9,999,999.99", u"       12,50"},
      {0, u"9,999,999.99", u"        0,00"},
      {-12.5, u"9,999,999.99", u"      -12,50"},
      {-1234.5, u"9,999,999.99", u"   -1.234,50"},
      {1.005, u"9,999,999.99", u"        1,01"},  // rounds half away from zero despite binary 1.00499…
      {-0.004, u"9,999,999.99", u"        0,00"},
      {12345678, u"9,999,999.99", u"************"},
      {-1234567, u"9,999,999.99", u"************"},  // no room for the sign
      {123456.789, u"999,999.99", u"123.456,79"},
      {5, u"999", u"  5"},
      {1234, u"99:99", u"12:34"},
      {2026, u"####", u"2026"},
      {7, u"9", u"7"},
      {0.5, u".99", u",50"},
      {0, u"@Z 9,999.99", u"        "},
      {12.5, u"", u"12,5"},
      {std::nan(""), u"999", u"***"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(transform(c.number, QStringView(c.picture)), QString::fromUtf16(c.shown))
        << c.number << " " << QString::fromUtf16(c.picture).toStdString();
}

// @R puts the picture's literal characters between the text's characters, X takes one character
// and pads with blanks, ! raises one place and @! the whole text; an empty Value fills the width
// with blanks.
TEST(Picture, TextsAndOtherValues) {
  struct Case {
    const char16_t* text;
    const char16_t* picture;
    const char16_t* shown;
  } cases[] = {
      {u"12.12.2026", u"99.99.9999", u"12.12.2026"},
      {u"12122026", u"@R 99.99.9999", u"12.12.2026"},
      {u"1234", u"@R 99:99", u"12:34"},
      {u"Hallo Welt", u"XXXXX", u"Hallo"},
      {u"ab", u"XXXX", u"ab  "},
      {u"abc", u"!XX", u"Abc"},
      {u"müller", u"@! XXXXXX", u"MÜLLER"},
      {u"frei", u"", u"frei"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(transform(QStringView(c.text), QStringView(c.picture)), QString::fromUtf16(c.shown))
        << QString::fromUtf16(c.text).toStdString();
  EXPECT_EQ(transform(Value(Date::fromYmd(2026, 12, 12)), u"99.99.9999"), "12.12.2026");
  EXPECT_EQ(transform(Value(Date()), u"99.99.9999"), "  .  .    ");
  EXPECT_EQ(transform(Value(1234.5), u"9,999.99"), "1.234,50");
  EXPECT_EQ(transform(Value(), u"999"), "   ");
}

// A point is accepted only as a thousands separator before groups of three, so 1.234 reads as 1234
// while 1.23 and 12.5 are refused; the comma may appear once as the decimal sign, and a point
// after it is refused.
TEST(Picture, ReadsGermanNumbersBack) {
  struct Case {
    const char16_t* text;
    std::optional<double> number;
  } cases[] = {
      {u"1.234.567,89", 1234567.89},
      {u"  -12,50", -12.5},
      {u"7", 7},
      {u"0,5", 0.5},
      {u",5", 0.5},
      {u"1.234", 1234},
      {u"1234,5", 1234.5},
      {u"+3", 3},
      {u"12.5", std::nullopt},
      {u"1.23", std::nullopt},  // an English decimal point is refused
      {u"1234.567", std::nullopt},
      {u"1,2,3", std::nullopt},
      {u"abc", std::nullopt},
      {u"", std::nullopt},
      {u"   ", std::nullopt},
      {u"****", std::nullopt},
      {u"-", std::nullopt},
      {u"1.234,5.6", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = readNumber(QStringView(c.text));
    // Presence is asserted first, so a missing value is never dereferenced below.
    ASSERT_EQ(got.has_value(), c.number.has_value()) << QString::fromUtf16(c.text).toStdString();
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.number) << QString::fromUtf16(c.text).toStdString();
    }
  }
  // With a picture, the literal colon is skipped, so 12:34 reads as 1234, and blank digit places
  // add nothing.
  EXPECT_EQ(readNumber(u"12:34", u"99:99"), 1234.0);
  EXPECT_EQ(readNumber(u"  :34", u"99:99"), 34.0);

  // Each value is formatted with the widest picture and must read back to itself; the fallback -99
  // is none of these inputs, so a refused reading fails.
  for (double n : {0.0, 0.01, -0.5, 12.34, 999.99, -1234.56, 1234567.89, 9999999.99})
    EXPECT_DOUBLE_EQ(readNumber(transform(n, u"9,999,999.99")).value_or(-99), n) << n;
}
