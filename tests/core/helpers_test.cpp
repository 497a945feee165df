/*
 * Tests the message-box helpers, the date functions and the desktop helpers. Message tests install
 * a ScriptedUiService through a UiServiceGuard for the test's scope, call the helpers and then
 * read back the recorded messages: icon, caption, text, buttons and default button. Date tests
 * compare results against fixed dates, today's date and Qt's own QDate week numbers. Desktop tests
 * build a real main window with an MDI area and check the owner lookup and centring on the primary
 * screen.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "core/datefunctions.h"
#include "controls/desktop.h"
#include "core/messageboxes.h"

using namespace vz;

// Each helper call records one message, so four calls give four entries. An omitted caption takes
// a default, while an omitted text on the stop box is recorded as empty.
TEST(MessageBoxes, IconsButtonsAndDefaultCaptions) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  utlMessageAlert(QStringLiteral("Text"));
  utlMessageInfo(QStringLiteral("Text"), QStringLiteral("Hinweis"));
  utlMessageStop();
  utlMessageAlert(QStringLiteral("Text"), QStringLiteral(""));
  const auto m = ui.messages();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(m[0].caption, "Attention");
  EXPECT_EQ(m[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(m[1].icon, MsgIcon::Information);
  EXPECT_EQ(m[1].caption, "Hinweis");
  EXPECT_EQ(m[2].icon, MsgIcon::Stop);
  EXPECT_EQ(m[2].caption, "Stop !");
  EXPECT_EQ(m[2].text, "");
  EXPECT_EQ(m[3].caption, "");  // a given empty caption stays empty
}

TEST(MessageBoxes, YesNoAnswersAndDefaultButton) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  // A default button of 2 makes No the answer when nothing is scripted. The next call has no third
  // argument and defaults to Yes.
  EXPECT_FALSE(utlMessageYesNo(QStringLiteral("Wirklich?"), QStringLiteral("Abfrage"), 2));  // Enter: No
  EXPECT_TRUE(utlMessageYesNo(QStringLiteral("Wirklich?")));                                 // Enter: Yes
  // A scripted answer beats the default button, as the call with default 2 and answer Yes shows by
  // returning true.
  ui.answer(MsgAnswer::No);
  EXPECT_FALSE(utlMessageYesNo(QStringLiteral("Wirklich?")));
  ui.answer(MsgAnswer::Yes);
  EXPECT_TRUE(utlMessageYesNo(QStringLiteral("Wirklich?"), QStringLiteral("Abfrage"), 2));
  const auto m = ui.messages();
  EXPECT_EQ(m[0].defaultButton, MsgAnswer::No);
  EXPECT_EQ(m[0].icon, MsgIcon::Question);
  EXPECT_EQ(m[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(m[1].defaultButton, MsgAnswer::Yes);
  EXPECT_EQ(m[1].caption, "Choose");
}

// Blank, whitespace-only and nil inputs pass silently. An empty Date value, a bad day and non-date
// text each fail and raise one box.
TEST(DateFunctions, DatumOk) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  struct Case {
    Value input;
    bool ok;
  } cases[] = {
      {Value("31.02.2014"), false},
      {Value("28.02.2014"), true},
      {Value(""), true},
      {Value("   "), true},
      {Value(), true},
      {Value(Date()), false},
      {Value("abc"), false},
      {Value(Date::fromYmd(2014, 2, 28)), true},
  };
  for (const auto& c : cases) {
    // Cleared on each pass so that the message count reflects only the current input.
    ui.clear();
    EXPECT_EQ(datum_Ok(c.input), c.ok) << c.input.display().toStdString();
    ASSERT_EQ(ui.messages().size(), c.ok ? 0u : 1u) << c.input.display().toStdString();
    if (!c.ok) {
      EXPECT_EQ(ui.messages()[0].caption, "Datumseingabe");
      EXPECT_EQ(ui.messages()[0].text, "Bitte korrektes Datum eingeben !");
      EXPECT_EQ(ui.messages()[0].buttons, MsgButtons::Ok);
    }
  }
}

// ISO 8601 weeks around the turn of years that begin on each weekday, checked against Qt's own
// ISO week number.
TEST(DateFunctions, WeekIsIso8601) {
  // Index i is the weekday of 1 January, from 1 for Monday to 7 for Sunday, as the assertion below
  // checks. Offsets of ±10 days then cover the turn of each such year.
  const int yearsByFirstWeekday[] = {2018, 2019, 2020, 2015, 2016, 2022, 2017};  // Monday … Sunday
  for (int i = 0; i < 7; ++i) {
    const int year = yearsByFirstWeekday[i];
    ASSERT_EQ(Date::fromYmd(year, 1, 1).dayOfWeek(), i + 1);
    for (int offset = -10; offset <= 10; ++offset) {
      const Date d = Date::fromYmd(year, 1, 1).addDays(offset);
      const QDate q(d.year(), d.month(), d.day());
      EXPECT_EQ(week(d), q.weekNumber()) << dtoc(d).toStdString();
    }
  }
  // A year beginning on a Thursday: 1 to 4 January are week 1, the next Monday week 2.
  EXPECT_EQ(week(Date::fromYmd(2015, 1, 4)), 1);
  EXPECT_EQ(week(Date::fromYmd(2015, 1, 5)), 2);
  // A year beginning on a Saturday: 1 January lies in the last week of the year before.
  EXPECT_EQ(week(Date::fromYmd(2022, 1, 1)), week(Date::fromYmd(2021, 12, 31)));
  EXPECT_EQ(week(Date::fromYmd(2021, 12, 31)), 52);
  EXPECT_EQ(week(Date::fromYmd(2022, 1, 3)), 1);
  EXPECT_EQ(week(Date::fromYmd(2020, 12, 31)), 53);
  // One Monday-to-Sunday week has one number: 29.12.2014 to 4.1.2015 are all week 1.
  for (int day = 0; day < 7; ++day) EXPECT_EQ(week(Date::fromYmd(2014, 12, 29).addDays(day)), 1);
  // An empty Date gives 0, but a non-date value falls back to today's week.
  EXPECT_EQ(week(Date()), 0);
  EXPECT_EQ(week(Value("kein Datum")), QDate::currentDate().weekNumber());
}

TEST(DateFunctions, YearsDatesAndCurrency) {
  const Date d = Date::fromYmd(2014, 6, 15);
  EXPECT_EQ(boy(d), Date::fromYmd(2014, 1, 1));
  EXPECT_EQ(eoy(d), Date::fromYmd(2014, 12, 31));
  // With no argument the current year is used.
  EXPECT_EQ(boy(), Date::fromYmd(Date::today().year(), 1, 1));
  EXPECT_TRUE(eoy(Date()).isEmpty());

  EXPECT_TRUE(makeDate(2014, 2, 29).isEmpty());
  EXPECT_EQ(makeDate(2016, 2, 29), Date::fromYmd(2016, 2, 29));
  EXPECT_EQ(makeDate(), Date::today());
  // A nil month is taken from today.
  EXPECT_EQ(makeDate(2014, Value(), 1), Date::fromYmd(2014, Date::today().month(), 1));
  // Years outside 1000 to 9999, month 13 and a fractional day all give an empty date.
  EXPECT_TRUE(makeDate(999, 1, 1).isEmpty());
  EXPECT_TRUE(makeDate(10000, 1, 1).isEmpty());
  EXPECT_TRUE(makeDate(2014, 13, 1).isEmpty());
  EXPECT_TRUE(makeDate(2014, 1, 1.5).isEmpty());

  // The factor is 1.95583 per euro, so 100 becomes 195.583 and 0.01 becomes 0.0195583.
  EXPECT_DOUBLE_EQ(euro2Dm(100), 195.583);
  EXPECT_DOUBLE_EQ(euro2Dm(0.01), 0.0195583);
}

TEST(Desktop, ShellLookupAndCentring) {
  QMainWindow shell;
  auto* area = new QMdiArea(&shell);
  shell.setCentralWidget(area);
  auto* child = new QWidget;
  QMdiSubWindow* sub = area->addSubWindow(child);
  auto* field = new QWidget(child);
  EXPECT_EQ(getShell(child), &shell);
  EXPECT_EQ(getShell(field), &shell);
  EXPECT_EQ(getShell(sub), &shell);
  // The top window has no owner above it, so it finds no shell.
  EXPECT_EQ(getShell(&shell), nullptr);  // the search starts with the owner
  QWidget orphan;
  EXPECT_EQ(getShell(&orphan), nullptr);
  EXPECT_EQ(getShell(nullptr), nullptr);

  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  const QRect desk = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(getScreenX(), desk.width());
  QWidget window;
  window.resize(301, 201);
  centerOnDesktop(&window);
  const QSize size = window.frameGeometry().size();
  // Integer halves are used: a 1920x1080 screen at 0,0 with a 301x201 frame gives 960-150=810 and
  // 540-100=440.
  EXPECT_EQ(window.frameGeometry().topLeft(),
            QPoint(desk.x() + desk.width() / 2 - size.width() / 2, desk.y() + desk.height() / 2 - size.height() / 2));
  EXPECT_EQ(window.size(), QSize(301, 201));
  // A null window is accepted and the call simply returns.
  centerOnDesktop(nullptr);
}
