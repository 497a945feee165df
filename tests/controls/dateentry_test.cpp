/*
 * Tests the widget-free date-entry logic behind the date edit. This covers month arithmetic, the
 * single-key steps and the calendar choice, which return a DateEdit, the completeness check used
 * when saving, and SleDateEntry, a masked text model with a selection that dispatch changes one
 * key at a time. Every call gets the fixed kToday, so the asterisk key gives a known date. A
 * DateEdit carries text, value, modified and refused together, and the tests require that the
 * value always equals ctod of the text.
 */
#include <gtest/gtest.h>

#include "controls/dateentry.h"

using namespace vz;
using namespace Qt::StringLiterals;

namespace {
Date dateOf(int y, int m, int d) { return Date::fromYmd(y, m, d); }
// A fixed day makes the asterisk results 17.06.2015 whatever the clock says.
const Date kToday = dateOf(2015, 6, 17);
// The empty mask is 10 characters: two day places, a point, two month places, a point and four
// year places.
const QString kMask = u"  .  .    "_s;
}  // namespace

// The day is kept when the target month has it, otherwise clamped to that month's last day. Unlike
// the calendar state's month move, 31 January 2016 plus 1 gives 29 February. Minus 13 from January
// 2014 crosses into December 2012, and an empty date stays empty.
TEST(DateEntry, AddMonthKeepsOrClampsTheDay) {
  struct Case {
    Date from;
    int months;
    Date expect;
  } cases[] = {
      {dateOf(2014, 3, 15), 1, dateOf(2014, 4, 15)},
      {dateOf(2014, 3, 15), -1, dateOf(2014, 2, 15)},
      {dateOf(2014, 12, 15), 1, dateOf(2015, 1, 15)},
      {dateOf(2014, 1, 15), -1, dateOf(2013, 12, 15)},
      {dateOf(2014, 1, 15), 0, dateOf(2014, 1, 15)},
      {dateOf(2014, 1, 15), -13, dateOf(2012, 12, 15)},
      {dateOf(2015, 1, 31), 1, dateOf(2015, 2, 28)},
      {dateOf(2016, 1, 31), 1, dateOf(2016, 2, 29)},
      {dateOf(2015, 3, 31), -1, dateOf(2015, 2, 28)},
      {dateOf(2015, 5, 31), 1, dateOf(2015, 6, 30)},
      {dateOf(2016, 2, 29), 12, dateOf(2017, 2, 28)},
      {dateOf(2016, 2, 29), -48, dateOf(2012, 2, 29)},
      {Date(), 1, Date()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(date_AddMonth(c.from, c.months), c.expect) << dtoc(c.from).toStdString() << " " << c.months;
}

// A "+" typed as a character changes nothing and is not refused. A "-" or a keypad Add on the
// empty mask is refused. A text that is no date, such as 32.03.2014, is cleared by a step and
// counts as modified.
TEST(DateEntry, DateKeysChangeTextValueAndModifiedTogether) {
  struct Case {
    const char16_t* text;
    KeyEvent key;
    const char16_t* expect;
    bool modified;
    bool refused;
  } cases[] = {
      {u"15.03.2014", KeyEvent::character(u'T'), u"16.03.2014", true, false},
      {u"15.03.2014", KeyEvent::character(u't'), u"14.03.2014", true, false},
      {u"15.03.2014", KeyEvent::character(u'M'), u"15.04.2014", true, false},
      {u"15.03.2014", KeyEvent::character(u'm'), u"15.02.2014", true, false},
      {u"15.03.2014", KeyEvent::character(u'J'), u"15.03.2015", true, false},
      {u"15.03.2014", KeyEvent::character(u'j'), u"15.03.2013", true, false},
      {u"31.12.2014", KeyEvent::character(u'T'), u"01.01.2015", true, false},
      {u"31.01.2015", KeyEvent::character(u'M'), u"28.02.2015", true, false},  // the date is not lost
      {u"15.03.2014", KeyEvent::character(u'*'), u"17.06.2015", true, false},
      {u"15.03.2014", KeyEvent::character(u' '), u"  .  .    ", true, false},
      {u"  .  .    ", KeyEvent::character(u'M'), u"  .  .    ", false, false},
      {u"  .  .    ", KeyEvent::character(u't'), u"  .  .    ", false, false},
      {u"32.03.2014", KeyEvent::character(u'j'), u"  .  .    ", true, false},  // no date: cleared
      {u"15.03.2014", KeyEvent::character(u'+'), u"15.03.2014", false, false},
      {u"  .  .    ", KeyEvent::character(u'-'), u"  .  .    ", false, true},
      {u"15.03.2014", KeyEvent::keyDown(vk::Add), u"16.03.2014", true, false},
      {u"15.03.2014", KeyEvent::keyDown(vk::Subtract), u"14.03.2014", true, false},
      {u"  .  .    ", KeyEvent::keyDown(vk::Add), u"  .  .    ", false, true},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    // Only step keys map to a value; 'x' and Delete give nothing, as checked after the loop.
    const auto key = dateKeyOf(c.key);
    ASSERT_TRUE(key.has_value());
    const DateEdit e = applyDateKey(text, *key, kToday);
    EXPECT_EQ(e.text, QString::fromUtf16(c.expect)) << text.toStdString() << " " << c.key.code;
    // The value is always derived from the resulting text, so the two cannot drift apart.
    EXPECT_EQ(e.value, ctod(e.text));
    EXPECT_EQ(e.modified, c.modified) << text.toStdString() << " " << c.key.code;
    EXPECT_EQ(e.refused, c.refused) << text.toStdString() << " " << c.key.code;
  }
  EXPECT_FALSE(dateKeyOf(KeyEvent::character(u'x')).has_value());
  EXPECT_FALSE(dateKeyOf(KeyEvent::keyDown(vk::Delete)).has_value());
}

TEST(DateEntry, CalendarChoiceAndIncompleteTexts) {
  // A chosen date replaces the text and marks it modified; an empty choice leaves both the text
  // and the flag as they were.
  const DateEdit chosen = takeDate(kMask, dateOf(2014, 3, 15));
  EXPECT_EQ(chosen.text, u"15.03.2014"_s);
  EXPECT_EQ(chosen.value, dateOf(2014, 3, 15));
  EXPECT_TRUE(chosen.modified);
  const DateEdit none = takeDate(u"15.03.2014", Date());
  EXPECT_EQ(none.text, u"15.03.2014"_s);
  EXPECT_FALSE(none.modified);

  // What a save refuses: a half-typed or impossible date; a complete date or nothing passes.
  struct Case {
    const char16_t* text;
    bool incomplete;
  } cases[] = {
      {u"12.03.2014", false}, {u"12.03.20  ", true}, {u"32.13.2014", true}, {u"12.0 .    ", true},
      {u"  .  .    ", false}, {u".  .", false},      {u"", false},
  };
  // Partly filled or impossible texts are incomplete. The bare mask, the points alone and an empty
  // text count as no date and pass.
  for (const auto& c : cases)
    EXPECT_EQ(isIncompleteDateText(QString::fromUtf16(c.text)), c.incomplete)
        << QString::fromUtf16(c.text).toStdString();
}

namespace {
// The returned entry has its selection collapsed to the caret; callers widen it afterwards with
// setSelection.
SleDateEntry maskedField(const QString& text, int caret) {
  SleDateEntry f;
  f.setText(text);
  f.setSelection(caret, caret);
  return f;
}
}  // namespace

TEST(SleDateEntry, TypingIntoTheMask) {
  SleDateEntry f = maskedField(kMask, 0);
  bool rejected = false;
  // dispatch stands left of the ||, so every key is still dispatched after a rejection, and
  // rejected stays true once set.
  for (QChar c : u"12032014"_s) rejected = f.dispatch(KeyEvent::character(c), kToday).rejectedDate || rejected;
  EXPECT_EQ(f.text(), u"12.03.2014"_s);
  // After the eighth digit the caret stands behind the last year place, at 10.
  EXPECT_EQ(f.selStart(), 10);
  EXPECT_FALSE(rejected);
  EXPECT_TRUE(f.modified());
  EXPECT_EQ(f.value(), dateOf(2014, 3, 12));
  // A ninth digit is consumed and reported as handled, but the full mask keeps its text.
  EXPECT_TRUE(f.dispatch(KeyEvent::character(u'5'), kToday).handled);  // at the end: not taken
  EXPECT_EQ(f.text(), u"12.03.2014"_s);

  // Points typed as a user writes a date: "1.1.2014" is the first of January.
  SleDateEntry points = maskedField(kMask, 0);
  // A point after a single day digit pads it to "01" and moves the caret past the point; the month
  // works the same way.
  for (QChar c : u"1.1.2014"_s) points.dispatch(KeyEvent::character(c), kToday);
  EXPECT_EQ(points.text(), u"01.01.2014"_s);

  SleDateEntry bad = maskedField(kMask, 0);
  std::vector<bool> rejections;
  // Only the eighth key reports a rejection: the impossible day 32 and month 13 are typed in as
  // they are, and only the digit that completes the text is refused.
  for (QChar c : u"32132014"_s) rejections.push_back(bad.dispatch(KeyEvent::character(c), kToday).rejectedDate);
  EXPECT_EQ(rejections, (std::vector<bool>{false, false, false, false, false, false, false, true}));
}

// Delete at 0 pulls every later digit one place left across the points and leaves a blank at the
// end. A digit with the caret on the second point skips into the year and overwrites its first
// digit, which leaves the caret at 7.
TEST(SleDateEntry, KeyCases) {
  struct Case {
    const char* what;
    const char16_t* text;
    int selStart, selEnd;
    KeyEvent key;
    const char16_t* expect;
    int caret;
  } cases[] = {
      {"month forward", u"15.12.2014", 0, 0, KeyEvent::character(u'M'), u"15.01.2015", 0},
      {"year back", u"15.12.2014", 0, 0, KeyEvent::character(u'j'), u"15.12.2013", 0},
      {"plus steps a day", u"15.12.2014", 0, 0, KeyEvent::character(u'+'), u"16.12.2014", 0},
      {"month keeps the last day", u"31.01.2015", 0, 0, KeyEvent::character(u'M'), u"28.02.2015", 0},
      {"day step on the mask", u"  .  .    ", 0, 0, KeyEvent::character(u'T'), u"  .  .    ", 0},
      {"month step on the mask", u"  .  .    ", 0, 0, KeyEvent::character(u'M'), u"  .  .    ", 0},
      {"today", u"  .  .    ", 0, 0, KeyEvent::character(u'*'), u"17.06.2015", 0},
      {"blank clears", u"12.03.2014", 4, 4, KeyEvent::character(u' '), u"  .  .    ", 4},
      {"delete moves the digits left", u"12.03.2014", 0, 0, KeyEvent::keyDown(vk::Delete), u"20.32.014 ", 0},
      {"backspace behind a point", u"12.03.2014", 3, 3, KeyEvent::character(QChar(8)), u"1 .03.2014", 1},
      {"backspace at the start", u"12.03.2014", 0, 0, KeyEvent::keyDown(vk::Back), u"12.03.2014", 0},
      {"backspace collapses a selection", u"12.03.2014", 2, 6, KeyEvent::keyDown(vk::Back), u"12.03.2014", 2},
      {"a point on a point steps over it", u"12.03.2014", 2, 2, KeyEvent::character(u'.'), u"12.03.2014", 3},
      {"a point after one day digit", u"1 .  .    ", 1, 1, KeyEvent::character(u'.'), u"01.  .    ", 3},
      {"a comma after one month digit", u"01.1 .    ", 4, 4, KeyEvent::character(u','), u"01.01.    ", 6},
      {"a point behind a whole day", u"12.  .    ", 3, 3, KeyEvent::character(u'.'), u"12.  .    ", 3},
      {"a point in the year", u"12.03.2   ", 7, 7, KeyEvent::character(u'.'), u"12.03.2   ", 7},
      {"a letter", u"12.03.2014", 2, 2, KeyEvent::character(u'a'), u"12.03.2014", 2},
      {"digit over a selection", u"12.03.2014", 0, 5, KeyEvent::character(u'0'), u"0 .  .2014", 1},
      {"digit with the caret on a point", u"12.03.2014", 5, 5, KeyEvent::character(u'1'), u"12.03.1014", 7},
  };
  for (const auto& c : cases) {
    SleDateEntry f = maskedField(QString::fromUtf16(c.text), c.selStart);
    f.setSelection(c.selStart, c.selEnd);
    EXPECT_TRUE(f.dispatch(c.key, kToday).handled) << c.what;
    EXPECT_EQ(f.text(), QString::fromUtf16(c.expect)) << c.what;
    EXPECT_EQ(f.selStart(), c.caret) << c.what;
    // modified must be set exactly when the key changed the text.
    EXPECT_EQ(f.modified(), f.text() != QString::fromUtf16(c.text)) << c.what;
  }
  // A fresh entry does not handle Left and leaves it to the caller.
  SleDateEntry f;
  EXPECT_FALSE(f.dispatch(KeyEvent::keyDown(vk::Left)).handled);
}
