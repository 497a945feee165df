/*
 * Tests NumEntry, the key handling behind the numeric fields, without any widget: keys go to
 * processNum as KeyEvent values, and the tests read text, selection, value and flags. Most cases
 * use the amount spec N 10 2. Its text is ten characters: seven integer positions, the comma at
 * index 7 and two decimals, so caret 7 sits just before the comma. A table of worked cases gives
 * the start text, caret and keys together with the expected text, caret and acceptance. Further
 * tests cover selections, a time picture, numbers set from code and conversion from text.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "controls/numentry.h"

using namespace vz;
using namespace Qt::StringLiterals;

namespace {

// Keys as text: a character is typed, '\b' is the Backspace key-down, '\x7f' the Delete key-down.
void feed(NumEntry& e, const QString& keys) {
  // Uses the same key mapping as the case table below: \b and \x7f become key-down events, and
  // every other character is typed.
  for (QChar c : keys) {
    if (c == u'\b')
      e.processNum(KeyEvent::keyDown(vk::Back));
    else if (c == u'\x7f')
      e.processNum(KeyEvent::keyDown(vk::Delete));
    else
      e.processNum(KeyEvent::character(c));
  }
}

// Builds an amount field with a collapsed selection at caret; fresh turns on replace-all, so the
// next key replaces the whole value.
NumEntry amountField(const QString& text, int caret, bool fresh = false) {
  NumEntry e(db::FieldSpec({}, u'N', 10, 2));
  e.setText(text);
  e.setSelection(caret, caret);
  e.setReplaceAll(fresh);
  return e;
}

}  // namespace

TEST(NumEntry, WorkedExamplesOfAnAmountField) {
  // Worked example from the rows: at caret 6 of "    123,45", backspace removes the 2, the digits
  // shift right to "     13,45" and the caret stays at 6, while delete removes the 3 and leaves
  // the caret at 7.
  struct Case {
    const char* what;
    const char16_t* text;
    int caret;
    bool fresh;
    const char16_t* keys;
    const char16_t* expect;
    int expectCaret;
    bool accepted;
  } cases[] = {
      {"first digit replaces zero", u"      0,00", 7, false, u"1", u"      1,00", 7, true},
      {"digits go in left of the comma", u"      0,00", 7, false, u"123", u"    123,00", 7, true},
      {"comma moves into the fraction", u"    123,00", 7, false, u",", u"    123,00", 8, true},
      {"decimals after the comma", u"    123,00", 7, false, u",4", u"    123,40", 9, true},
      {"second decimal replaces", u"    123,00", 7, false, u",45", u"    123,45", 10, true},
      {"digit at first decimal place", u"    123,45", 8, false, u"9", u"    123,94", 9, true},
      {"full integer part beeps", u"1234567,89", 7, false, u"8", u"1234567,89", 7, false},
      {"no room for the sign", u"1234567,89", 7, false, u"-", u"1234567,89", 7, false},
      {"minus on zero waits for the digit", u"      0,00", 7, false, u"-5", u"     -5,00", 7, true},
      {"minus negates", u"     12,50", 7, false, u"-", u"    -12,50", 7, true},
      {"plus makes positive", u"    -12,50", 7, false, u"+", u"     12,50", 7, true},
      {"minus on a negative value", u"    -12,50", 7, false, u"-", u"    -12,50", 7, true},
      {"fresh field: digit replaces", u"     12,50", 0, true, u"7", u"      7,00", 7, true},
      {"fresh field: comma", u"     12,50", 0, true, u",", u"      0,00", 8, true},
      {"fresh field: letter", u"     12,50", 0, true, u"a", u"      0,00", 7, true},
      {"backspace in the integer part", u"    123,45", 6, false, u"\b", u"     13,45", 6, true},
      {"delete in the integer part", u"    123,45", 6, false, u"\x7f", u"     12,45", 7, true},
      {"backspace at the end", u"    123,45", 10, false, u"\b", u"    123,40", 9, true},
      {"backspace behind the comma", u"    123,45", 8, false, u"\b", u"    123,50", 7, true},
      {"backspace to zero", u"      5,00", 7, false, u"\b", u"      0,00", 7, true},
      {"digit among the leading blanks", u"    123,00", 0, false, u"4", u"   4123,00", 4, true},
      {"delete before the comma", u"    123,45", 7, false, u"\x7f", u"    123,45", 7, true},
  };
  // Each case starts from its own field, so no state passes from one case to the next.
  for (const auto& c : cases) {
    NumEntry e = amountField(QString::fromUtf16(c.text), c.caret, c.fresh);
    bool accepted = true;
    for (QChar k : QString::fromUtf16(c.keys)) {
      const KeyEvent ev = k == u'\b'     ? KeyEvent::keyDown(vk::Back)
                          : k == u'\x7f' ? KeyEvent::keyDown(vk::Delete)
                                         : KeyEvent::character(k);
      // processNum runs first, so every key is sent even after a refusal, and accepted ends false
      // if any key was refused.
      accepted = e.processNum(ev) && accepted;
    }
    EXPECT_EQ(e.text(), QString::fromUtf16(c.expect)) << c.what;
    EXPECT_EQ(e.selStart(), c.expectCaret) << c.what;
    EXPECT_EQ(e.selEnd(), c.expectCaret) << c.what;
    EXPECT_EQ(accepted, c.accepted) << c.what;
    // Every case expects modified, including the refused ones.
    EXPECT_TRUE(e.modified()) << c.what;
  }
}

TEST(NumEntry, ValueAndFlagsFollowEveryKey) {
  NumEntry e = amountField(u"      0,00"_s, 7);
  // The minus waits for the first digit, then come 12, the comma and one decimal.
  feed(e, u"-12,5"_s);
  EXPECT_EQ(e.text(), u"    -12,50"_s);
  EXPECT_DOUBLE_EQ(e.value(), -12.5);
  // negativePending is false once a digit has followed the minus.
  EXPECT_TRUE(e.valueChanged());
  EXPECT_FALSE(e.negativePending());
  feed(e, u","_s);  // a second comma in the fraction changes nothing
  EXPECT_FALSE(e.valueChanged());
  EXPECT_EQ(e.text(), u"    -12,50"_s);
}

TEST(NumEntry, ControlCharactersNeverTouchTheValue) {
  // Ctrl+C in a fresh field must not replace the amount, nor remove a selection.
  NumEntry fresh = amountField(u"    123,45"_s, 0, true);
  // QChar(3) is what Ctrl+C types; it is accepted but changes neither the text nor the replace
  // state.
  EXPECT_TRUE(fresh.processNum(KeyEvent::character(QChar(3))));
  EXPECT_EQ(fresh.text(), u"    123,45"_s);
  EXPECT_TRUE(fresh.replaceAll());

  NumEntry sel = amountField(u"    123,45"_s, 5);
  sel.setSelection(5, 7);
  // Escape, QChar(27), leaves both the selected 3 and the text alone.
  sel.processNum(KeyEvent::character(QChar(27)));
  EXPECT_EQ(sel.text(), u"    123,45"_s);
}

TEST(NumEntry, SelectionRemovalKeepsTheFullWidth) {
  NumEntry e = amountField(u"    123,45"_s, 5);
  e.setSelection(5, 7);  // "23"
  e.processNum(KeyEvent::keyDown(vk::Back));
  // Removing 23 leaves 1,45, still right-aligned to ten characters, with the caret at 7 before the
  // comma.
  EXPECT_EQ(e.text(), u"      1,45"_s);
  EXPECT_EQ(e.selStart(), 7);

  NumEntry typed = amountField(u"    123,45"_s, 5);
  typed.setSelection(5, 6);  // "2" replaced by a 9
  typed.processNum(KeyEvent::character(u'9'));
  EXPECT_EQ(typed.text(), u"    193,45"_s);
  EXPECT_EQ(typed.selStart(), 6);

  NumEntry all = amountField(u"    123,45"_s, 0);
  all.setSelection(0, 10);  // the whole text counts as replace-all
  all.processNum(KeyEvent::character(u'8'));
  EXPECT_EQ(all.text(), u"      8,00"_s);
}

TEST(NumEntry, NavigationCollapsesTheReplaceState) {
  NumEntry e = amountField(u"    123,45"_s, 0, true);
  // Home ends replace-all and puts the caret at 7, before the comma, not at 0.
  e.processNum(KeyEvent::keyDown(vk::Home));
  EXPECT_FALSE(e.replaceAll());
  EXPECT_EQ(e.selStart(), 7);
  e.setSelection(0, 0);
  e.processNum(KeyEvent::character(u'9'));
  // With replace-all off, a 9 at caret 0 is inserted among the leading blanks instead of replacing
  // the value.
  EXPECT_EQ(e.text(), u"   9123,45"_s);
}

TEST(NumEntry, TimeFieldInsertsDigitsThroughThePicture) {
  NumEntry e(db::FieldSpec({}, u'C', 5, 0, u"99:99"_s));
  // The picture engine blanks a literal left of the first digit.
  EXPECT_EQ(e.text(), u"    0"_s);
  e.setSelection(5, 5);
  e.setReplaceAll(false);
  QStringList shown;
  // Digits enter at the right and push earlier ones left through the picture: 1, 12, 1:23, 12:30.
  for (QChar k : u"1230"_s) {
    e.processNum(KeyEvent::character(k));
    shown << e.text();
  }
  EXPECT_EQ(shown, (QStringList{u"    1"_s, u"   12"_s, u" 1:23"_s, u"12:30"_s}));
  // A typed colon is accepted without change, and once four digits fill the picture a fifth one is
  // refused.
  EXPECT_TRUE(e.processNum(KeyEvent::character(u':')));
  EXPECT_EQ(e.text(), u"12:30"_s);
  EXPECT_FALSE(e.processNum(KeyEvent::character(u'5')));  // full
  EXPECT_EQ(e.text(), u"12:30"_s);
}

TEST(NumEntry, QuantityWithoutDecimals) {
  // Three integer positions and no decimals: 123 fills the field, so neither a fourth digit nor a
  // sign fits.
  NumEntry e(db::FieldSpec({}, u'N', 3, 0));
  e.setSelection(3, 3);
  feed(e, u"12"_s);  // fresh: replaces, then inserts
  EXPECT_EQ(e.text(), u" 12"_s);
  feed(e, u"3"_s);
  EXPECT_EQ(e.text(), u"123"_s);
  EXPECT_FALSE(e.processNum(KeyEvent::character(u'4')));
  EXPECT_FALSE(e.processNum(KeyEvent::character(u'-')));
  EXPECT_EQ(e.text(), u"123"_s);
}

TEST(NumEntry, NumbersFromOutsideMustFit) {
  NumEntry e = amountField(u"      0,00"_s, 7);
  // 1234567.891 rounds to two decimals and just fits; the negative value would need eleven
  // characters, 12345678 has eight integer digits and NaN is no number, so those three are refused
  // and the text stays.
  EXPECT_TRUE(e.takeNumber(1234567.891));
  EXPECT_EQ(e.text(), u"1234567,89"_s);
  EXPECT_TRUE(e.modified());
  EXPECT_FALSE(e.takeNumber(-1234567.89));
  EXPECT_FALSE(e.takeNumber(12345678));
  EXPECT_FALSE(e.takeNumber(std::nan("")));
  EXPECT_EQ(e.text(), u"1234567,89"_s);
  // One third rounds to 0,33.
  EXPECT_TRUE(e.takeNumber(1.0 / 3));
  EXPECT_EQ(e.text(), u"      0,33"_s);
  EXPECT_TRUE(e.takeNumber(-0.001));  // rounds to zero, shown without a sign
  EXPECT_EQ(e.text(), u"      0,00"_s);
}

TEST(NumEntry, SetFieldConversions) {
  NumEntry e = amountField(u"      0,00"_s, 7);
  // setField drops the dots as thousand separators and reads the comma as the decimal point; the
  // second argument sets the sign, and -1 makes the value negative.
  EXPECT_EQ(e.setField(u"1.234,5", 1), u"   1234,50"_s);
  EXPECT_EQ(e.setField(u"1.234,5", -1), u"  -1234,50"_s);
  // Text that starts with a letter gives zero.
  EXPECT_EQ(e.setField(u"x12", 1), u"      0,00"_s);
  // -3,755 rounds to -3,76.
  EXPECT_EQ(e.setField(u"  -3,755", 1), u"     -3,76"_s);
  // numValue stops at the first character it can't read: it ignores the letters after -12,50, and
  // in 1.234,50 it stops at the dot, giving 1.
  EXPECT_DOUBLE_EQ(numValue(u"   -12,50abc"), -12.5);
  EXPECT_DOUBLE_EQ(numValue(u"1.234,50"), 1.0);
}
