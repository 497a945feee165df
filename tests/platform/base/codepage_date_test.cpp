/*
 * Checks the two single-byte code pages, the date type with its two text forms, and the
 * xBase-style string equality of values. Each test feeds fixed inputs to the library functions and
 * compares the results with expected values, and no state is shared between the tests.
 */
#include <gtest/gtest.h>

#include "platform/base/codepage.h"
#include "platform/base/date.h"
#include "platform/base/value.h"

using namespace vz;

// All 256 bytes must decode and encode back to themselves with the lossless flag true, so neither
// code page may leave a byte without a character.
TEST(CodePage, EveryByteRoundTripsInBothCodePages) {
  for (CodePage cp : {CodePage::Ansi, CodePage::Oem}) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    bool lossless = false;
    EXPECT_EQ(encode(cp, decode(cp, all), &lossless), all);
    EXPECT_TRUE(lossless);
  }
}

// The ANSI page holds all six characters, but the euro sign has no OEM byte: it comes out as a
// question mark and the lossless flag turns false.
TEST(CodePage, GermanLettersAndUnmappable) {
  EXPECT_EQ(toAnsi(u"Äöüß€–"), QByteArray("\xC4\xF6\xFC\xDF\x80\x96"));
  EXPECT_EQ(encode(CodePage::Oem, u"Äöüß"), QByteArray("\x8E\x94\x81\xE1"));
  bool lossless = true;
  EXPECT_EQ(encode(CodePage::Oem, u"5 €", &lossless), QByteArray("5 ?"));
  EXPECT_FALSE(lossless);
}

// An impossible day, such as 31 February or 29 February 2014, gives the empty date, whose text
// forms are blanks laid out like the filled ones; 14 December 2026 is expected as day 1 of the
// week.
TEST(Date, TextFormsAndEmptyDate) {
  const Date d = Date::fromYmd(2014, 2, 28);
  EXPECT_EQ(dtoc(d), "28.02.2014");
  EXPECT_EQ(dtos(d), "20140228");
  EXPECT_EQ(ctod(u"28.02.2014"), d);
  EXPECT_EQ(stod(u"20140228"), d);
  EXPECT_TRUE(ctod(u"31.02.2014").isEmpty());
  EXPECT_TRUE(ctod(u"  .  .    ").isEmpty());
  EXPECT_EQ(dtoc(Date()), "  .  .    ");
  EXPECT_EQ(dtos(Date()), "        ");
  EXPECT_TRUE(Date::fromYmd(2014, 2, 29).isEmpty());
  EXPECT_EQ(Date::fromYmd(2024, 2, 29).addDays(1), Date::fromYmd(2024, 3, 1));
  EXPECT_EQ(Date::fromYmd(2026, 12, 14).dayOfWeek(), 1);
}

// Without exact, the left string equals any right string it starts with, so an empty right side
// matches anything and trailing blanks on the right are ignored, while a longer right side never
// matches; with exact the prefix match is refused.
TEST(Value, XBaseStringEquality) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    bool exact;
    bool equal;
  } cases[] = {
      {u"Mueller", u"Mue", false, true}, {u"Mueller", u"Mue", true, false}, {u"Mue", u"Mueller", false, false},
      {u"abc", u"", false, true},        {u"abc", u"", true, false},        {u"abc", u"abc  ", false, true},
      {u"abc", u"abc", true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stringEquals(QStringView(c.left), QStringView(c.right), c.exact), c.equal)
        << QString::fromUtf16(c.left).toStdString() << " vs " << QString::fromUtf16(c.right).toStdString();
}
