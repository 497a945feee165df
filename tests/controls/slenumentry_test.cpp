/*
 * Drives SleNumEntry with typed characters and key-downs, then checks the resulting text, caret
 * position and whether any key was refused. The lengths set with setLen limit how many integer and
 * decimal digits fit. The displayed text uses a comma for decimals and dots between thousands
 * groups, while buffer() holds only the digits and the comma is left out. setPos converts a
 * position in one form to a position in the other.
 */
#include <gtest/gtest.h>

#include "controls/slenumentry.h"

using namespace vz;
using namespace Qt::StringLiterals;

TEST(SleNumEntry, KeyCases) {
  // keys: characters are typed; '\b' is Backspace, '\x7f' the Delete key-down.
  struct Case {
    const char* what;
    int total, decimals;
    const char16_t* text;
    int selStart, selEnd;
    const char16_t* keys;
    const char16_t* expect;
    int caret;
    bool refused;
  } cases[] = {
      {"third decimal dropped", 10, 2, u"", 0, 0, u"123,456", u"123,45", 6, false},
      {"point typed as comma", 10, 2, u"", 0, 0, u"12.5", u"12,5", 4, false},
      {"second separator jumps behind the comma", 10, 2, u"12,5", 1, 1, u".", u"12,5", 3, false},
      {"digit into a full integer part beeps", 10, 2, u"1234567", 0, 0, u"9", u"1234567", 0, true},
      {"digit into the decimals of a full integer part", 10, 2, u"1234567,", 8, 8, u"9", u"1234567,9", 9, false},
      {"selection makes room", 10, 2, u"1234567", 2, 4, u"9", u"129567", 3, false},
      {"blank clears", 10, 2, u"12,5", 2, 2, u" ", u"", 0, false},
      {"backspace at the start", 10, 2, u"12,5", 0, 0, u"\b", u"12,5", 0, false},
      {"delete at the end", 10, 2, u"12,5", 4, 4, u"\x7f", u"12,5", 4, false},
      {"delete in the middle", 10, 2, u"123", 1, 1, u"\x7f", u"13", 1, false},
      {"backspace removes the sign", 10, 2, u"-5", 1, 1, u"\b", u"5", 0, false},
      {"digit before a sign goes behind it", 10, 2, u"-5", 0, 0, u"3", u"-35", 2, false},
      {"escape keeps the selection", 10, 2, u"123", 0, 2, u"\x1b", u"123", 0, false},
      {"ctrl+c keeps the selection", 10, 2, u"123", 0, 2, u"\x03", u"123", 0, false},
      {"minus and letters change nothing", 10, 2, u"123", 1, 2, u"-+a", u"123", 1, false},
      {"backspace removes a selection", 10, 2, u"12,34", 1, 4, u"\b", u"14", 1, false},
      {"thousands points are display only", 10, 2, u"1.234,50", 5, 5, u"9", u"12349,50", 5, false},
      {"whole numbers ignore separators", 2, 0, u"1", 1, 1, u".,", u"1", 1, false},
      {"whole numbers refuse a third digit", 2, 0, u"12", 2, 2, u"3", u"12", 2, true},
      {"without lengths no digit fits", 0, 0, u"", 0, 0, u"1", u"", 0, true},
  };
  for (const auto& c : cases) {
    SleNumEntry e;
    // A total of 0 means setLen is never called, as in the last case, where no digit fits at all.
    if (c.total) e.setLen(c.total, c.decimals);
    e.setText(QString::fromUtf16(c.text));
    e.setSelection(c.selStart, c.selEnd);
    bool refused = false;
    // Only '\x7f' becomes a Delete key-down. Every other character, including '\b' and the control
    // characters, goes in as a typed character.
    for (QChar k : QString::fromUtf16(c.keys)) {
      const KeyEvent ev = k == u'\x7f' ? KeyEvent::keyDown(vk::Delete) : KeyEvent::character(k);
      const auto r = e.dispatch(ev);
      // Every key must be consumed, even a refused one. Refusals are collected across all keys of
      // a case.
      EXPECT_TRUE(r.handled) << c.what;
      refused = refused || r.refused;
    }
    EXPECT_EQ(e.text(), QString::fromUtf16(c.expect)) << c.what;
    EXPECT_EQ(e.selStart(), c.caret) << c.what;
    EXPECT_EQ(refused, c.refused) << c.what;
  }
}

TEST(SleNumEntry, LengthsBufferAndPositions) {
  SleNumEntry e;
  e.setLen(9, 2);
  // Nine places with two decimals leave six integer digits: 9 minus 2 decimals minus 1 for the
  // comma.
  EXPECT_EQ(e.intLen(), 6);
  e.setLen(3);
  EXPECT_EQ(e.intLen(), 3);
  e.setText(u"1.234.567,89"_s);
  // In 1.234.567,89, display position 7 comes after the five digits 1 to 5, with two dots passed
  // over, so it maps to buffer position 5.
  EXPECT_EQ(e.setPos(7, 0, true), 5);   // display 7 is behind the 5th digit
  EXPECT_EQ(e.setPos(5, 6, false), 7);  // and back
  e.setLen(10, 2);
  // The caret sits after all 12 displayed characters. Backspace removes the final 9, and the text
  // comes back without thousands points while the buffer keeps the bare digits.
  e.setSelection(12, 12);
  e.dispatch(KeyEvent::keyDown(vk::Back));
  EXPECT_EQ(e.text(), u"1234567,8"_s);
  EXPECT_EQ(e.buffer(), u"12345678"_s);
  // Arrow keys and Return are left to the default handling: handles() rejects Left, and dispatch
  // does not mark Return as handled.
  EXPECT_FALSE(SleNumEntry::handles(KeyEvent::keyDown(vk::Left)));
  EXPECT_FALSE(e.dispatch(KeyEvent::keyDown(vk::Return)).handled);
}
