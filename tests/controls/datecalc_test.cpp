/*
 * Exercises the date and calculator edit fields inside a real dialog with simulated keys and mouse
 * clicks, including the modal calendar and calculator popups they open. DateFields builds a
 * FieldsDialog that holds a DateSle and a PbCalcSle and shows it, so each test starts with
 * focusable widgets. withModal runs an action that opens a modal window, and a second callback
 * drives that window until it closes. The checks after it look at what the popup wrote back into
 * the field. Tests that can raise message boxes install a ScriptedUiService first, so messages are
 * recorded instead of blocking.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "controls/calcsle.h"
#include "controls/datesle.h"
#include "controls/dlgpecalendar.h"
#include "controls/popupcalc.h"
#include "controls/wmbitmapbutton.h"
#include "platform/base/uiservice.h"
#include "widgettest.h"

namespace vz::test {
namespace {

// dlg is declared first, so it is built before the field initialisers give it their widgets as
// children; Qt deletes those children with it.
struct DateFields {
  FieldsDialog dlg;
  DateSle* date = new DateSle(&dlg, 103);
  PbCalcSle* calc = new PbCalcSle(&dlg, 106);
  DateFields() {
    // A numeric spec of width 10 with 2 decimals leaves 7 integer digits (10 - 2 - 1). This fixes
    // both the formatted text and the largest result the calculator may write back.
    calc->setFieldSpec(db::FieldSpec(QStringLiteral("BETRAG"), u'N', 10, 2));
    dlg.showActive();
  }
};

// qobject_cast gives null when the modal is not a calendar, which each caller asserts against.
DlgPeCalendar* calendarOf(QWidget* modal) { return qobject_cast<DlgPeCalendar*>(modal); }

// The new DateSle narrows the design edit by 30 pixels and places a 30-wide button starting 28
// pixels before the old right edge, so it overlaps the old edge by 2 and is one pixel taller.
TEST(DateField, ButtonSitsAtTheRightEndOfTheNarrowedField) {
  FieldsDialog dlg;
  const QRect before = dlg.control(u"SLEDATUM")->asWidget()->geometry();
  auto* date = new DateSle(&dlg, 103);
  SleButton* button = date->oButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(date->width(), before.width() - 30);
  EXPECT_EQ(button->geometry(), QRect(before.x() + before.width() - 28, before.y(), 30, before.height() + 1));
  EXPECT_EQ(date->text(), QString::fromLatin1(kEmptyDateText));
  // Disabling keeps the text visible but read-only, and it turns off the button so no calendar can
  // be opened.
  date->disable();
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(date->isReadOnly());
  date->enable();
  EXPECT_TRUE(button->isEnabled());
}

TEST(DateField, KeysChangeTextValueAndModifiedTogether) {
  DateFields f;
  f.date->setFocus();
  // The event loop applies the focus change before typing starts.
  QApplication::processEvents();
  // Digits alone fill the mask, and the caret steps over the points.
  QTest::keyClicks(f.date, QStringLiteral("31012015"));
  EXPECT_EQ(f.date->text(), QStringLiteral("31.01.2015"));
  // The modified mark is cleared so the following key steps must set it again.
  f.date->setModified(false);
  // Each case continues from the previous text: M turns 31.01 into 28.02, m then goes back to
  // 28.01 rather than the 31st, T and t step one day, and J and j step one year.
  struct Case {
    const char* keys;
    const char* expect;
  } cases[] = {
      {"M", "28.02.2015"},  // the day is kept where the month has it, else the month's last day
      {"m", "28.01.2015"}, {"T", "29.01.2015"}, {"t", "28.01.2015"},
      {"J", "28.01.2016"}, {"j", "28.01.2015"}, {"+", "28.01.2015"},  // "+" on the main keyboard steps nothing
  };
  for (const Case& c : cases) {
    QTest::keyClicks(f.date, QString::fromLatin1(c.keys));
    EXPECT_EQ(f.date->text(), QString::fromLatin1(c.expect)) << c.keys;
  }
  EXPECT_TRUE(f.date->isModified());
  EXPECT_EQ(f.date->value(), Value(Date::fromYmd(2015, 1, 28)));
  // With KeypadModifier the same key is a day step, 28 to 29.
  QTest::keyClick(f.date, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(f.date->text(), QStringLiteral("29.01.2015"));
  // Space clears the field to the empty mask; month steps on an empty mask do nothing, and the
  // asterisk fills in today.
  QTest::keyClick(f.date, Qt::Key_Space);
  EXPECT_EQ(f.date->text(), QString::fromLatin1(kEmptyDateText));
  QTest::keyClick(f.date, 'M');  // on the cleared field
  EXPECT_EQ(f.date->text(), QString::fromLatin1(kEmptyDateText));
  QTest::keyClick(f.date, Qt::Key_Asterisk);
  EXPECT_EQ(f.date->value(), Value(Date::today()));
  // Letters are not typed into a date.
  QTest::keyClick(f.date, Qt::Key_X);
  EXPECT_EQ(f.date->value(), Value(Date::today()));
  // The context menu's "Heute" sets text, value and modified mark.
  QTest::keyClick(f.date, Qt::Key_Space);
  f.date->setModified(false);
  auto* menu = f.date->findChild<gui::Menu*>();
  ASSERT_NE(menu, nullptr);
  // Both menu entries must exist before one is triggered, or the text checks would dereference
  // null.
  ASSERT_TRUE(menu->action(7754) && menu->action(7755));
  EXPECT_EQ(menu->action(7754)->text(), "&Heute");
  EXPECT_EQ(menu->action(7755)->text(), "&Kalender...");
  menu->trigger(7754);
  EXPECT_EQ(f.date->text(), dtoc(Date::today()));
  EXPECT_TRUE(f.date->isModified());
}

// A half-typed date stays as typed when the field is left (also for the calendar) until the user
// completes it; saving the window refuses it and puts the focus back.
TEST(DateField, AHalfTypedDateStaysUntilItIsCompleted) {
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  DateFields f;
  f.date->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(f.date, QStringLiteral("1503"));
  // Four digits fill day and month; the year places stay blank.
  EXPECT_EQ(f.date->text(), QStringLiteral("15.03.    "));
  // Leaving by Tab neither completes nor clears the text, and no request reaches the UI service.
  QTest::keyClick(f.date, Qt::Key_Tab);
  EXPECT_EQ(f.date->text(), QStringLiteral("15.03.    "));
  EXPECT_TRUE(f.date->value().toDate().isEmpty());
  EXPECT_TRUE(f.date->dateIncomplete());
  EXPECT_TRUE(ui.requests().empty());

  // checkDateEntries finds the incomplete field, shows one message, moves the focus back to the
  // field and returns false.
  EXPECT_FALSE(checkDateEntries(f.dlg));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Bitte Datum korrekt eingeben!"));
  EXPECT_TRUE(f.date->hasFocus());
  QApplication::processEvents();
  // Position 6 is the first year place after "dd.mm.".
  f.date->setCursorPosition(6);
  QTest::keyClicks(f.date, QStringLiteral("2014"));
  EXPECT_FALSE(f.date->dateIncomplete());
  EXPECT_TRUE(checkDateEntries(f.dlg));
  EXPECT_EQ(f.date->value(), Value(Date::fromYmd(2014, 3, 15)));
  // The blank mask passes.
  f.date->setValue(Date());
  EXPECT_TRUE(checkDateEntries(f.dlg));
}

// A double-click on the field opens the calendar at the field's date. A double-click on a day
// closes it and writes that day back, which marks the field modified and leaves the focus on it.
TEST(DateField, CalendarDoubleClickReturnsTheDate) {
  DateFields f;
  f.date->setValue(Date::fromYmd(2014, 3, 15));
  f.date->setModified(false);
  Date shown;
  unsigned firstDay = 0;
  withModal([&] { QTest::mouseDClick(f.date, Qt::LeftButton); },
            [&](QWidget* modal) {
              DlgPeCalendar* dlg = calendarOf(modal);
              ASSERT_NE(dlg, nullptr);
              EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Kalender"));
              PeCalendar* cal = dlg->oCalendar();
              shown = cal->currentDate();
              firstDay = cal->firstDayOfWeek();
              const QPoint day = cal->dayCenter(Date::fromYmd(2014, 3, 20));
              ASSERT_FALSE(day.isNull());
              QTest::mouseDClick(cal, Qt::LeftButton, {}, day);
            });
  EXPECT_EQ(shown, Date::fromYmd(2014, 3, 15));
  // The calendar takes its first weekday from the field: 1 when the field is Sunday first,
  // otherwise 2 for Monday first.
  EXPECT_EQ(firstDay, f.date->firstDayOfTheWeek() == 1 ? 1u : 2u);
  EXPECT_EQ(f.date->text(), QStringLiteral("20.03.2014"));
  EXPECT_TRUE(f.date->isModified());
  EXPECT_EQ(f.dlg.focusWidget(), f.date);
}

TEST(DateField, CalendarEscapeAndEmptyCellsReturnNothing) {
  DateFields f;
  f.date->setValue(Date::fromYmd(2015, 2, 10));
  f.date->setModified(false);
  withModal([&] { f.date->showCalendar(); },
            [&](QWidget* modal) {
              DlgPeCalendar* dlg = calendarOf(modal);
              ASSERT_NE(dlg, nullptr) << (modal ? modal->metaObject()->className() : "none");
              PeCalendar* cal = dlg->oCalendar();
              // February 2015, Monday first: the 1st alone at the end of row 1; a double-click on
              // an empty cell leaves the dialog open, keys move the date.
              cal->setFirstDayOfTheWeek(2);
              // A 1 x 1 rectangle's center() is its corner point, so subtracting one column width
              // lands in the empty cell left of the 1st.
              const QRect firstCell(cal->dayCenter(Date::fromYmd(2015, 2, 1)), QSize(1, 1));
              QTest::mouseDClick(cal, Qt::LeftButton, {},
                                 firstCell.center() - QPoint(cal->calendarGeometry().columnWidth(), 0));
              QApplication::processEvents();
              EXPECT_TRUE(dlg->isVisible());
              // Right moves the calendar from the 10th to the 11th, but Escape throws that away,
              // so the field stays unchanged and unmodified.
              QTest::keyClick(cal, Qt::Key_Right);
              EXPECT_EQ(cal->currentDate(), Date::fromYmd(2015, 2, 11));
              QTest::keyClick(cal, Qt::Key_Escape);
            });
  EXPECT_EQ(f.date->text(), QStringLiteral("10.02.2015"));
  EXPECT_FALSE(f.date->isModified());
}

TEST(DateField, CalendarEnterAndTheButton) {
  DateFields f;
  f.date->setValue(Date::fromYmd(2015, 1, 31));
  // The button's release reaches the field as a double-click.
  withModal(
      [&] {
        // Processing events delivers the forwarded double-click, which opens the modal calendar.
        QTest::mouseClick(f.date->oButton(), Qt::LeftButton);
        QApplication::processEvents();
      },
      [&](QWidget* modal) {
        DlgPeCalendar* dlg = calendarOf(modal);
        ASSERT_NE(dlg, nullptr);
        // PageDown moves 31 January one month on, clamped to 28 February, and Return accepts it.
        QTest::keyClick(dlg->oCalendar(), Qt::Key_PageDown);
        QTest::keyClick(dlg->oCalendar(), Qt::Key_Return);
      });
  EXPECT_EQ(f.date->text(), QStringLiteral("28.02.2015"));
}

TEST(Calculator, SaveExitWritesTheNumberIntoTheField) {
  DateFields f;
  f.calc->setValue(1234.56);
  f.calc->setModified(false);
  QString start;
  withModal([&] { QTest::mouseDClick(f.calc, Qt::LeftButton); },
            [&](QWidget* modal) {
              auto* calc = qobject_cast<PopupCalc*>(modal);
              ASSERT_NE(calc, nullptr);
              auto* display = calc->control<gui::SingleLineEdit>(u"DISPLAYZ");
              start = display->text().trimmed();
              // The display starts at 1234.56: "*3=" gives 3703.68, then plus, 1 and Return give
              // 3704.68. Save-exit writes this back right-aligned in 10 places with a decimal
              // comma.
              QTest::keyClicks(display, QStringLiteral("*3="));
              QTest::mouseClick(calc->control(u"BPLUS")->asWidget(), Qt::LeftButton);
              QTest::mouseClick(calc->control(u"B1")->asWidget(), Qt::LeftButton);
              QTest::keyClick(display, Qt::Key_Return);
              QTest::mouseClick(calc->control(u"SAVEEXITBUTTON")->asWidget(), Qt::LeftButton);
            });
  EXPECT_EQ(start, QStringLiteral("1234.56"));  // the field's number, not its formatted text
  EXPECT_EQ(f.calc->text(), QStringLiteral("   3704,68"));
  EXPECT_EQ(f.calc->value(), Value(3704.68));
  EXPECT_TRUE(f.calc->isModified());
}

TEST(Calculator, QuitErrorAndTooLargeResultsLeaveTheField) {
  DateFields f;
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  f.calc->setValue(3.75);
  f.calc->setModified(false);
  // Each run opens the calculator on the current value, types the keys and leaves by the named
  // button.
  const auto run = [&](const QString& keys, const char* button) {
    withModal([&] { f.calc->showCalc(); },
              [&](QWidget* modal) {
                auto* calc = qobject_cast<PopupCalc*>(modal);
                ASSERT_NE(calc, nullptr);
                QTest::keyClicks(calc->control(u"DISPLAYZ")->asWidget(), keys);
                QTest::mouseClick(calc->control(QString::fromLatin1(button))->asWidget(), Qt::LeftButton);
              });
  };
  // Quit discards 7.5. A division by zero saved with save-exit writes nothing back and shows no
  // message.
  run(QStringLiteral("*2="), "QUITBUTTON");
  run(QStringLiteral("/0="), "SAVEEXITBUTTON");
  EXPECT_TRUE(ui.messages().empty());
  // 374999996.25 has 9 integer digits against the 7 the field allows, so one message is shown and
  // the field keeps 3.75.
  run(QStringLiteral("*99999999="), "SAVEEXITBUTTON");  // 374999996.25 needs more than 7 integer digits
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(f.calc->text(), QStringLiteral("      3,75"));
  EXPECT_FALSE(f.calc->isModified());
  // A read-only field opens no calculator: the double-click is the edit's own.
  f.calc->setReadOnly(true);
  QTest::mouseDClick(f.calc, Qt::LeftButton);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace vz::test
