/*
 * Tests PopupCalcEngine, the calculator logic without a window: buttons go in through press and
 * keys through typeChar, and the tests read display, result, memoryLabel and the error state. The
 * run helper turns a blank-separated token string into presses and collects the trimmed display
 * after each token, so each table row lists one expected display per token. Separate tests cover
 * key sequences, the error state, typing, memory and the numbers passed in and out.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <map>

#include "controls/popupcalcengine.h"

using namespace vz;
using namespace Qt::StringLiterals;
using B = PopupCalcEngine::Button;

namespace {

// Presses buttons given as tokens ("12" presses 1 and 2; "x", "Sq", "1/x", "+/-", "CE", "M+" …)
// and returns the display, without its padding blanks, after each token.
QStringList run(PopupCalcEngine& calc, const QString& tokens) {
  // Tokens found here are whole buttons; anything else is read character by character as digits
  // and points.
  static const std::map<QString, B> kButtons = {
      {u"+"_s, B::Plus},       {u"-"_s, B::Minus},       {u"x"_s, B::Times},       {u"/"_s, B::Divide},
      {u"="_s, B::Equals},     {u"^"_s, B::Power},       {u"%"_s, B::Percent},     {u"Sq"_s, B::SquareRoot},
      {u"1/x"_s, B::Invert},   {u"+/-"_s, B::PlusMinus}, {u"CE"_s, B::ClearEntry}, {u"C"_s, B::Clear},
      {u"MR"_s, B::MemRecall}, {u"M+"_s, B::MemPlus},    {u"M-"_s, B::MemMinus},   {u"Mx"_s, B::MemTimes},
      {u"MC"_s, B::MemClear},
  };
  QStringList shown;
  // Splits on blanks and skips empty pieces, so doubled blanks add no token.
  for (const QString& t : tokens.split(u' ', Qt::SkipEmptyParts)) {
    if (const auto it = kButtons.find(t); it != kButtons.end()) {
      calc.press(it->second);
    } else {
      // Casting digitValue to Button relies on the digit buttons having the enum values 0 to 9.
      for (QChar c : t) calc.press(c == u'.' ? B::Dot : static_cast<B>(c.digitValue()));
    }
    // Trimmed because the display carries padding blanks, as the cleared "           0.00" shows.
    shown << calc.display().trimmed();
  }
  return shown;
}

}  // namespace

TEST(PopupCalcEngine, KeySequences) {
  // Operations run left to right without precedence: in 12 + 3 x 2 =, pressing x shows 15.0 and =
  // shows 30.0. % works on the left operand, so 200 + 10 % gives 220.0.
  struct Case {
    const char16_t* keys;
    const char16_t* shown;  // displays after each token, "|"-separated; empty entries are not checked
  } cases[] = {
      {u"=", u"0.0"},
      {u"5 = =", u"5|5.0|10.0"},
      {u"12 + 3 x 2 =", u"12|12|3|15.0|2|30.0"},
      {u"9 Sq =", u"9|3.0|12.0"},
      {u"200 + 10 %", u"||10|220.0"},
      {u"50 % 10 =", u"||10|5.0"},
      {u"2 ^ 10 =", u"|||1024.0"},
      {u"2 ^ 3 ^", u"2|2|3|3"},
      {u"1 / 3 =", u"|||0.33"},
      {u"0.12345 = 1 / 3 =", u"0.12345|0.12345|1|1|3|0.33333"},
      {u"1.5 + 2.25 =", u"|||3.75"},
      {u"2000000000 =", u"|2000000000"},
      {u"1234567.891234 = =", u"|1234567.891|2469135.782"},
      {u"2 + 3 = = =", u"||3|5.0|7.0|14.0"},
      {u"2 + x 3 =", u"||4.0|3|12.0"},
      {u"8 / 0 = + = CE", u"|||Error|Error|Error|0.0"},
      {u"8 / 0 = 5 + 1 =", u"|||Error|5|5|1|6.0"},
      {u"5 +/- +/-", u"5|-5|5"},
      {u"4 +/- Sq", u"4|-4|Error"},
      {u"2 ^ 5000 =", u"|||Error"},
  };
  // A fresh engine per row; for example 0.12345 = 1 / 3 = ends at 0.33333 because the five
  // decimals typed earlier carry over, where 1 / 3 = alone shows 0.33.
  for (const auto& c : cases) {
    PopupCalcEngine calc;
    const QStringList shown = run(calc, QString::fromUtf16(c.keys));
    // Splitting on | keeps empty entries, so both lists line up token by token.
    const QStringList expect = QString::fromUtf16(c.shown).split(u'|');
    ASSERT_EQ(shown.size(), expect.size()) << QString::fromUtf16(c.keys).toStdString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
      if (!expect[i].isEmpty()) {
        EXPECT_EQ(shown[i], expect[i]) << QString::fromUtf16(c.keys).toStdString() << " step " << i;
      }
    }
  }
}

TEST(PopupCalcEngine, ErrorStateHoldsUntilADigitOrClear) {
  PopupCalcEngine calc;
  run(calc, u"8 / 0 ="_s);
  ASSERT_TRUE(calc.error());
  // None of these typed keys, lowercase c and \r included, ends the error state.
  for (QChar c : u"+=c\r"_s) calc.typeChar(c);
  EXPECT_EQ(calc.display(), u"Error"_s);
  calc.press(B::ClearEntry);
  EXPECT_EQ(calc.display(), u"0.0"_s);
  // CE shows 0.0, but the error flag stays until C.
  EXPECT_TRUE(calc.error());
  EXPECT_FALSE(calc.result().has_value());  // nothing is exported in the error state
  calc.press(B::Clear);
  EXPECT_FALSE(calc.error());
  // After C the display is back to the padded start value.
  EXPECT_EQ(calc.display(), u"           0.00"_s);
}

TEST(PopupCalcEngine, TypingIntoTheDisplay) {
  PopupCalcEngine calc;
  calc.typeChar(u'.');
  EXPECT_EQ(calc.display(), u"0."_s);

  PopupCalcEngine point;
  for (QChar c : u"12.5."_s) point.typeChar(c);
  // A second point takes the place of the first: 12.5. becomes 125. with the caret at 3.
  EXPECT_EQ(point.display(), u"125."_s);
  EXPECT_EQ(point.caret(), 3);

  PopupCalcEngine zeros;
  zeros.typeChar(u'0');
  zeros.typeChar(u'0');
  // Leading zeros collapse into one.
  EXPECT_EQ(zeros.display(), u"0"_s);

  PopupCalcEngine keys;
  // \r acts as equals, so 12+3 gives 15.0.
  for (QChar c : u"12+3\r"_s) keys.typeChar(c);
  EXPECT_EQ(keys.display(), u"15.0"_s);
  for (QChar c : u"^%,aX"_s) EXPECT_EQ(keys.typeChar(c), PopupCalcEngine::KeyOutcome::Ignored);
  EXPECT_EQ(keys.typeChar(QChar(3)), PopupCalcEngine::KeyOutcome::Ignored);  // Ctrl+C
  EXPECT_EQ(keys.display(), u"15.0"_s);
  keys.typeChar(u'\b');  // a result is replaced, not edited
  EXPECT_EQ(keys.display(), u""_s);
  for (QChar c : u"47"_s) keys.typeChar(c);
  // Selecting the 4 of 47 lets the typed 9 replace it.
  keys.setSelection(0, 1);
  keys.typeChar(u'9');
  EXPECT_EQ(keys.display(), u"97"_s);
  // A typed capital C clears like the C button.
  keys.typeChar(u'C');
  EXPECT_EQ(keys.display(), u"           0.00"_s);
  // Escape reports Quit instead of changing the display.
  EXPECT_EQ(keys.typeChar(QChar(27)), PopupCalcEngine::KeyOutcome::Quit);
}

TEST(PopupCalcEngine, Memory) {
  PopupCalcEngine calc;
  run(calc, u"123 M+"_s);
  // M+ stores 123, and the label shows it padded.
  EXPECT_EQ(calc.memoryLabel(), u"M=          123.0"_s);
  run(calc, u"M-"_s);
  // 123 minus 123 leaves zero, and a zero memory shows no label; 5 Mx then keeps it at zero.
  EXPECT_EQ(calc.memoryLabel(), u""_s);
  run(calc, u"5 Mx"_s);
  EXPECT_EQ(calc.memoryLabel(), u""_s);
  run(calc, u"C 7 M+ 2 MR"_s);
  EXPECT_EQ(calc.display(), u"          7.0"_s);  // the label's text, blanks included
  run(calc, u"CE"_s);
  EXPECT_EQ(calc.memoryLabel(), u"M=          7.0"_s);  // CE keeps the memory
  run(calc, u"8 / 0 = M+"_s);
  EXPECT_EQ(calc.memoryLabel(), u"M=          7.0"_s);  // never shows "Error"
  run(calc, u"C"_s);
  EXPECT_EQ(calc.memoryLabel(), u""_s);  // C clears it
}

TEST(PopupCalcEngine, NumbersInAndOut) {
  EXPECT_EQ(PopupCalcEngine().display(), u"           0.00"_s);
  // A value without a decimal count shows one decimal, and with a count it shows exactly that
  // many.
  EXPECT_EQ(PopupCalcEngine(42.0).display(), u"42.0"_s);
  EXPECT_EQ(PopupCalcEngine(1234.56, 2).display(), u"1234.56"_s);
  EXPECT_EQ(PopupCalcEngine(0.125, 3).display(), u"0.125"_s);
  EXPECT_EQ(PopupCalcEngine(-12.5, 2).display(), u"-12.50"_s);

  PopupCalcEngine calc(1234.56, 2);
  EXPECT_DOUBLE_EQ(*calc.result(), 1234.56);
  run(calc, u"C 1.5 + 2.25 ="_s);
  EXPECT_DOUBLE_EQ(*calc.result(), 3.75);  // a number, not text that loses its point
  run(calc, u"+/-"_s);
  EXPECT_DOUBLE_EQ(*calc.result(), -3.75);
  run(calc, u"C +/-"_s);
  // On the padded cleared display the sign goes in front of the blanks, while the value stays 0.
  EXPECT_EQ(calc.display(), u"-           0.00"_s);
  EXPECT_DOUBLE_EQ(*calc.result(), 0.0);

  // The decimals shown belong to this calculator; a new one starts at two again.
  PopupCalcEngine first;
  run(first, u"0.12345 ="_s);
  // Typing 0.12345 raises this engine's shown decimals to 5.
  EXPECT_EQ(first.displayDecimals(), 5);
  EXPECT_EQ(PopupCalcEngine().displayDecimals(), 2);
}
