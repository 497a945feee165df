/*
 * Drives the edit controls of a shown dialog through real focus changes, key clicks and mouse
 * clicks, then checks their text, caret, background colour, value and where the focus went. Each
 * test builds a Fields fixture whose five controls share one FieldsDialog as owner. Most steps run
 * QApplication::processEvents after a focus change or key before reading the result, because a
 * focus move waits until the key event is done. The date test installs a ScriptedUiService through
 * a UiServiceGuard, so messages and requests are recorded instead of shown.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "controls/editresources.h"
#include "controls/rightsle.h"
#include "controls/datesle.h"
#include "controls/sle_num.h"
#include "controls/slestandard.h"
#include "core/globalstore.h"
#include "platform/base/uiservice.h"
#include "widgettest.h"

namespace vz::test {
namespace {

// Reads the Base palette role, the background an edit field paints, which is what the focus
// colouring changes.
QColor base(const QWidget* w) { return w->palette().color(QPalette::Base); }

// The fields get ids 101 to 105 in member order, and that order is the one Enter and the arrows
// follow in EnterAndTheArrowsMoveTheFocus.
struct Fields {
  FieldsDialog dlg;
  SleStandard* name = new SleStandard(&dlg, 101);
  RightSle* amount = new RightSle(&dlg, 102);
  SleStandard* third = new SleStandard(&dlg, 103);
  Sle_Num* quantity = new Sle_Num(&dlg, 104);
  Sle_Date* date = new Sle_Date(&dlg, 105);
  Fields() {
    // Width 10 with 2 decimals gives seven integer positions, the comma and two decimals, as in
    // 1234567,89 further down.
    amount->setFieldSpec(db::FieldSpec(QStringLiteral("BETRAG"), u'N', 10, 2));
    // Gives quantity the same 10 and 2 shape as amount, so 1234567,5 fills its integer part in
    // NumericEditField.
    quantity->setLen(10, 2);
    // The dialog must be shown and active, or setFocus gives no field the keyboard focus and every
    // focus check below fails.
    dlg.showActive();
  }
};

TEST(EditFields, SharedResourcesStandInTheGlobalStore) {
  controlsStart();
  const Value font = getGlobal(Symbol(QStringLiteral("EDITFONT")));
  ASSERT_TRUE(font.isObject());
  EXPECT_EQ(getGlobal(Symbol(QStringLiteral("editfont"))).toObject(), font.toObject());  // the same object
  // The focus brush colour is the Base colour that a focused, editable field gets in
  // FocusColouringAndCaret.
  EXPECT_EQ(brushFocus().color(), QColor(158, 211, 253));
  EXPECT_EQ(brushNotFocus().color(), QColor(Qt::white));
  EXPECT_EQ(QuillmarColors().br_Normal(), QColor(197, 240, 255));
  controlsStart();  // again: one entry per key
  EXPECT_EQ(globalKeys().count(QStringLiteral("BRUSHFOCUS")), 1);
}

TEST(EditFields, FocusColouringAndCaret) {
  Fields f;
  f.name->setText(QStringLiteral("  abc  "));
  f.third->setFieldSpec(db::FieldSpec({}, u'N', 10, 2));
  // With the N 10 2 spec the value is right-aligned to width 10 with a decimal comma: five blanks,
  // then 12,50.
  f.third->setValue(12.5);
  EXPECT_EQ(f.third->text(), QStringLiteral("     12,50"));

  f.name->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(base(f.name), QColor(158, 211, 253));
  // Taking the focus trims the blanks around a standard field's text.
  EXPECT_EQ(f.name->text(), QStringLiteral("abc"));
  EXPECT_EQ(f.name->cursorPosition(), 0);  // a text field starts at the left
  EXPECT_EQ(f.name->overWrite(), 0);

  f.third->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(base(f.name), QColor(Qt::white));
  // On entry third drops its padding, so the caret at 5 sits just behind the last digit of 12,50.
  EXPECT_EQ(f.third->text(), QStringLiteral("12,50"));
  EXPECT_EQ(f.third->cursorPosition(), 5);  // a number keeps the caret behind its last digit
  EXPECT_EQ(f.third->overWrite(), 2);
  EXPECT_EQ(f.third->value(), Value(12.5));

  // The right-aligned field: light yellow, the caret at the first edit position.
  f.amount->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(base(f.amount), QColor(255, 255, 187));
  EXPECT_EQ(f.amount->cursorPosition(), 0);
  // After setFocusSelect(0), the focus goes to name and back so that the returning focus selects
  // the whole text.
  f.amount->setFocusSelect(0);
  f.name->setFocus();
  f.amount->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(f.amount->selectedText(), f.amount->text());

  // Read-only: white whatever the focus.
  f.name->setReadOnly(true);
  f.name->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(base(f.name), QColor(Qt::white));
  // amount has lost the focus, so it is white as well.
  EXPECT_EQ(base(f.amount), QColor(Qt::white));
}

TEST(EditFields, EnterAndTheArrowsMoveTheFocus) {
  Fields f;
  // Each step gives from the focus, clicks key on it and expects to to hold the focus afterwards.
  struct Step {
    QWidget* from;
    Qt::Key key;
    QWidget* to;
  } steps[] = {
      {f.name, Qt::Key_Return, f.amount},  {f.amount, Qt::Key_Return, f.third}, {f.third, Qt::Key_Down, f.quantity},
      {f.quantity, Qt::Key_Up, f.third},   {f.amount, Qt::Key_Up, f.name},      {f.amount, Qt::Key_Down, f.third},
      {f.quantity, Qt::Key_Enter, f.date},
  };
  for (const Step& s : steps) {
    s.from->setFocus();
    QApplication::processEvents();
    QTest::keyClick(s.from, s.key);
    EXPECT_TRUE(s.from->hasFocus()) << "the move waits until the key is done";
    // Only this second round of events carries out the queued focus move.
    QApplication::processEvents();
    EXPECT_TRUE(s.to->hasFocus()) << s.from->objectName().toStdString() << " " << int(s.key);
  }
  // A read-only field is a plain edit: Enter stays.
  f.amount->setReadOnly(true);
  f.amount->setFocus();
  QTest::keyClick(f.amount, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(f.amount->hasFocus());
}

TEST(EditFields, AmountTypedKeyByKey) {
  Fields f;
  f.amount->setFocus();
  QApplication::processEvents();
  QStringList shown;
  // One key click per character; the snapshots show the comma changing no text but moving input
  // into the fraction, where 4 and then 5 fill the two decimals.
  for (QChar c : QStringLiteral("123,45")) {
    QTest::keyClick(f.amount, c.toLatin1());
    shown << f.amount->text();
  }
  EXPECT_EQ(shown, QStringList({"      1,00", "     12,00", "    123,00", "    123,00", "    123,40", "    123,45"}));
  EXPECT_EQ(f.amount->value(), Value(123.45));
  EXPECT_TRUE(f.amount->isModified());
  // 10 is the end of the ten-character text, just behind the second decimal.
  EXPECT_EQ(f.amount->cursorPosition(), 10);

  // Backspace at the end clears the last decimal; the caret stays in the fraction.
  QTest::keyClick(f.amount, Qt::Key_Backspace);
  EXPECT_EQ(f.amount->text(), QStringLiteral("    123,40"));
  // A minus negates; a full field refuses a digit.
  QTest::keyClick(f.amount, Qt::Key_Minus);
  EXPECT_EQ(f.amount->text(), QStringLiteral("   -123,40"));
  // 1234567,89 uses all seven integer positions, so a 5 typed at position 7, just before the
  // comma, is refused.
  f.amount->setValue(1234567.89);
  f.amount->setCursorPosition(7);
  QTest::keyClick(f.amount, Qt::Key_5);
  EXPECT_EQ(f.amount->text(), QStringLiteral("1234567,89"));
  // Paste would put foreign text into the formatted field.
  QTest::keyClick(f.amount, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f.amount->text(), QStringLiteral("1234567,89"));
  // A double-click selects the value, and the next key replaces it.
  QTest::mouseDClick(f.amount, Qt::LeftButton);
  EXPECT_TRUE(f.amount->replaceAll());
  QTest::keyClick(f.amount, Qt::Key_7);
  EXPECT_EQ(f.amount->text(), QStringLiteral("      7,00"));
}

TEST(EditFields, AmountWithThousandsPicture) {
  Fields f;
  // NumFieldSpec gives a 12-character picture with dot thousand separators, and the empty value
  // already shows that width.
  f.amount->setFieldSpec(NumFieldSpec());
  EXPECT_EQ(f.amount->text(), QStringLiteral("        0,00"));
  f.amount->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(f.amount, QStringLiteral("1234567"));
  // The picture places the separators as digits come in; value holds the plain number.
  EXPECT_EQ(f.amount->text(), QStringLiteral("1.234.567,00"));
  EXPECT_EQ(f.amount->value(), Value(1234567.0));
}

TEST(EditFields, NumericEditField) {
  Fields f;
  f.quantity->setFocus();
  QApplication::processEvents();
  // The dot is taken as the decimal comma, and the 6 is dropped because there are only two decimal
  // places.
  QTest::keyClicks(f.quantity, QStringLiteral("123.456"));
  EXPECT_EQ(f.quantity->text(), QStringLiteral("123,45"));
  EXPECT_EQ(f.quantity->value(), Value(123.45));
  // cBuffer holds the digits alone, without the comma.
  EXPECT_EQ(f.quantity->cBuffer(), QStringLiteral("12345"));
  // A full integer part refuses a digit instead of pushing the last one out.
  f.quantity->setText(QStringLiteral("1234567,5"));
  f.quantity->setCursorPosition(0);
  QTest::keyClick(f.quantity, Qt::Key_9);
  EXPECT_EQ(f.quantity->text(), QStringLiteral("1234567,5"));
  // Keys the field does not take leave a selection alone; Backspace removes it.
  f.quantity->setSelection(0, 3);
  QTest::keyClick(f.quantity, Qt::Key_A);
  QTest::keyClick(f.quantity, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(f.quantity->text(), QStringLiteral("1234567,5"));
  // Backspace removes the selected 123 and leaves 4567,5.
  QTest::keyClick(f.quantity, Qt::Key_Backspace);
  EXPECT_EQ(f.quantity->text(), QStringLiteral("4567,5"));
  // Space empties the whole field.
  QTest::keyClick(f.quantity, Qt::Key_Space);
  EXPECT_EQ(f.quantity->text(), QString());
}

TEST(EditFields, MaskedDateField) {
  Fields f;
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  EXPECT_EQ(f.date->text(), QString::fromLatin1(kEmptyDateText));
  f.date->setFocus();
  QApplication::processEvents();
  // Eight digits fill the day, month and year slots of the mask, with the dots skipped.
  QTest::keyClicks(f.date, QStringLiteral("12032014"));
  EXPECT_EQ(f.date->text(), QStringLiteral("12.03.2014"));
  EXPECT_EQ(f.date->value(), Value(Date::fromYmd(2014, 3, 12)));
  // A valid date raises no request.
  EXPECT_TRUE(ui.requests().empty());
  // M moves the month on by one, from 12.03.2014 to 12.04.2014.
  QTest::keyClick(f.date, 'M');
  EXPECT_EQ(f.date->text(), QStringLiteral("12.04.2014"));
  // An impossible completed date is reported.
  f.date->setText(QString::fromLatin1(kEmptyDateText));
  f.date->setCursorPosition(0);
  // Day 32 and month 13 make an impossible date, and exactly one message follows once the mask is
  // full.
  QTest::keyClicks(f.date, QStringLiteral("32132014"));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Bitte korrektes Datum eingeben !"));
  // A half-typed date stays as typed on leaving; saving the window refuses it.
  f.date->setText(QString::fromLatin1(kEmptyDateText));
  f.date->setCursorPosition(0);
  QTest::keyClicks(f.date, QStringLiteral("120"));
  // Tab leaves the field with only 1, 2 and 0 typed, so the rest of the mask stays blank.
  QTest::keyClick(f.date, Qt::Key_Tab);
  EXPECT_EQ(f.date->text(), QStringLiteral("12.0 .    "));
  EXPECT_TRUE(f.date->value().toDate().isEmpty());
  // Clears the earlier message so that the size check counts only the one from checkDateEntries.
  ui.clear();
  EXPECT_FALSE(checkDateEntries(f.dlg));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Bitte Datum korrekt eingeben!"));
  // A failed check puts the focus back on the date field.
  EXPECT_TRUE(f.date->hasFocus());
  EXPECT_EQ(f.date->text().trimmed(), QStringLiteral("12.0 ."));  // a standard field trims on entry
}

TEST(EditFields, ExitCheckNeitherLoopsNorBlocksCancel) {
  Fields f;
  // Both blocks refuse, and the counters show how often each one runs.
  int nameChecks = 0, thirdChecks = 0;
  f.name->setValidBlock([&](SleStandard*) {
    ++nameChecks;
    return false;
  });
  f.third->setValidBlock([&](SleStandard*) {
    ++thirdChecks;
    return false;
  });
  f.name->setFocus();
  QApplication::processEvents();
  QTest::keyClick(f.name, Qt::Key_Tab);
  // Several rounds of events would let a looping check run again; a count of 1 shows it doesn't.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_TRUE(f.name->hasFocus());
  EXPECT_EQ(nameChecks, 1);
  EXPECT_EQ(thirdChecks, 0);
  // The dialog records the failed check and the field that was checked.
  EXPECT_FALSE(f.dlg.m_valid);
  EXPECT_EQ(f.dlg.m_current, f.name);

  // Two failing fields: the one taken back does not make the other check itself.
  f.third->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  nameChecks = 0;
  QTest::mouseClick(f.name, Qt::LeftButton);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // third refuses its own exit and takes the focus back; name, the target of the click, is never
  // checked.
  EXPECT_TRUE(f.third->hasFocus());
  EXPECT_EQ(thirdChecks, 1);
  EXPECT_EQ(nameChecks, 0);

  // Towards the cancel button nothing is checked.
  QTest::mouseClick(f.dlg.control(u"PSHCANCEL")->asWidget(), Qt::LeftButton);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // thirdChecks is still 1, so moving to PSHCANCEL ran no check and the button keeps the focus.
  EXPECT_EQ(thirdChecks, 1);
  EXPECT_TRUE(f.dlg.control(u"PSHCANCEL")->asWidget()->hasFocus());
}

TEST(EditFields, KeysSnippetsAndPassword) {
  Fields f;
  QStringList ran;
  // Two handlers for the same key: only the first one registered runs, and the second does not
  // replace it.
  f.name->setKey(vk::Home, [&](SleStandard*) { ran << "first"; });
  f.name->setKey(vk::Home, [&](SleStandard*) { ran << "second"; });
  f.name->setFocus();
  QTest::keyClick(f.name, Qt::Key_Home);
  EXPECT_EQ(ran, QStringList{"first"});

  // A leading & is dropped, and here a blank takes its place before the snippet inserted after
  // Tafel at position 5.
  EXPECT_EQ(snippetToInsert(QStringLiteral("&Kreide"), QStringLiteral("Tafel"), 5), QStringLiteral(" Kreide"));
  EXPECT_EQ(snippetToInsert(QStringLiteral("Kreide"), QStringLiteral("Tafel "), 6), QStringLiteral("Kreide"));
  EXPECT_EQ(snippetToInsert(QStringLiteral("Kreide"), QStringLiteral("Tafel"), 0), QStringLiteral("Kreide"));

  // A password is taken as typed.
  f.third->setPassword(true);
  f.third->setText(QStringLiteral(" geheim "));
  f.third->setFocus();
  QApplication::processEvents();
  // A password field is not trimmed on focus, so both blanks remain.
  EXPECT_EQ(f.third->text(), QStringLiteral(" geheim "));
}

TEST(EditFields, DataTransferWithATable) {
  Fields f;
  QString stored;
  // Only the binding's write callback is set, and it keeps the value written.
  f.name->setBinding({nullptr, 0, {}, [&](const Value& v) { stored = v.toString(); }});
  f.name->setText(QStringLiteral("Tafel"));
  // gatherX returns true even when it writes nothing.
  EXPECT_TRUE(f.name->gatherX());
  EXPECT_TRUE(stored.isEmpty());  // not modified: nothing written
  f.name->setFocus();
  // The caret is at 0 after the focus comes in, so n goes before Tafel and marks the field
  // modified.
  QTest::keyClicks(f.name, QStringLiteral("n"));
  EXPECT_TRUE(f.name->gatherX());
  EXPECT_EQ(stored, QStringLiteral("nTafel"));
}

}  // namespace
}  // namespace vz::test
