/*
 * Tests the controls a FormWindow builds from its template testForm: one control of the matching
 * class per entry, found by name in any case or by id. Tab order, label buddies and resize edges
 * come from the template. Form overrides the event hooks to log each event as text, so a test can
 * compare what reached the window with the input it simulated. Other tests cover sorted lists and
 * combos with their values, radio groups, and text limits, formatters and pictures in edits. One
 * test replaces a control with one of its own class given the same id.
 */
#include <gtest/gtest.h>

#include "guitest.h"

#include <QTest>

#include "platform/gui/controls.h"
#include "platform/gui/customcontrol.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/tabcontrol.h"

namespace vz::test {
namespace {

using gui::ControlEvent;

// Window over the testForm template that logs each change, focus, select and click event it
// receives as a "kind NAME" string.
class Form : public gui::FormWindow {
  Q_OBJECT
 public:
  Form() : FormWindow(nullptr, u"testForm") {}
  void editChange(const ControlEvent& e) override { events << "change " + e.name(); }
  void editFocusChange(const ControlEvent& e) override {
    // gotFocus tells gain from loss, giving "focus SLENAME" or "blur SLENAME".
    events << QStringLiteral("%1 %2").arg(e.gotFocus ? "focus" : "blur", e.name());
  }
  void listBoxSelect(const ControlEvent& e) override { events << "select " + e.name(); }
  void listBoxClick(const ControlEvent& e) override { events << "click " + e.name(); }
  QStringList events;
};

// A control class of our own put in place of the template's default one.
class UpperEdit : public gui::SingleLineEdit {
  Q_OBJECT
 public:
  // Given the id of an existing template entry, it takes over that entry's control.
  UpperEdit(gui::Window* owner, int id) : SingleLineEdit(owner, id) {}
};

// Walks the widget focus chain from `from`, skipping widgets that take no tab focus or have no
// object name. It returns the names of the next `count` stops.
QStringList tabChain(QWidget* from, int count) {
  QStringList names;
  QWidget* w = from;
  for (int i = 0; i < count; ++i) {
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty());
    names << w->objectName();
  }
  return names;
}

TEST(Controls, EveryTemplateEntryBecomesAControlOfItsKind) {
  Form f;
  // Lookup by name ignores case, so "ftname" finds FTNAME.
  EXPECT_NE(f.control<gui::FixedText>(u"ftname"), nullptr);
  EXPECT_NE(f.control<gui::SingleLineEdit>(u"SLENAME"), nullptr);
  EXPECT_NE(f.control<gui::ComboBox>(u"CMBART"), nullptr);
  EXPECT_NE(f.control<gui::GroupBox>(u"GRPWAHL"), nullptr);
  EXPECT_NE(f.control<gui::RadioButton>(u"RBZWEI"), nullptr);
  EXPECT_NE(f.control<gui::CheckBox>(u"CHKAKTIV"), nullptr);
  EXPECT_NE(f.control<gui::ListBox>(u"LSTLISTE"), nullptr);
  EXPECT_NE(f.control<gui::MultiLineEdit>(u"MLEBEMERKUNG"), nullptr);
  EXPECT_NE(f.control<gui::CustomControl>(u"BGRID"), nullptr);  // the grid's place
  EXPECT_EQ(f.controls().size(), 14);
  EXPECT_EQ(f.control(u"nichtda"), nullptr);
}

TEST(Controls, TabOrderAndAccessKeysFollowTheTemplate) {
  Form f;
  const QStringList expected{"CMBART", "RBEINS", "RBZWEI", "CHKAKTIV", "LSTLISTE", "MLEBEMERKUNG", "PSHHILFE", "PSHOK"};
  EXPECT_EQ(tabChain(f.control(u"SLENAME")->asWidget(), 8), expected);
  auto* label = f.control<gui::FixedText>(u"FTNAME");
  // The label's access key leads to SLENAME, its buddy.
  EXPECT_EQ(label->buddy(), f.control(u"SLENAME")->asWidget());
  EXPECT_EQ(f.control<gui::FixedText>(u"FTART")->buddy(), f.control(u"CMBART")->asWidget());

  // A replacement keeps place, order and partner.
  const QRect place = f.control(u"SLENAME")->asWidget()->geometry();
  // Id 201 is SLENAME's, so the new edit takes over the old one's lookup name, geometry, tab
  // position and label buddy. The control count stays 14.
  auto* mine = new UpperEdit(&f, 201);
  EXPECT_EQ(f.control(u"SLENAME"), mine);
  EXPECT_EQ(mine->geometry(), place);
  EXPECT_EQ(f.controls().size(), 14);
  EXPECT_EQ(tabChain(mine, 8), expected);
  EXPECT_EQ(label->buddy(), mine);
}

TEST(Controls, MnemonicsAreStrippedWhereNoControlTakesThem) {
  EXPECT_EQ(gui::stripMnemonic(QStringLiteral("&Name:")), QStringLiteral("Name:"));
  // A doubled ampersand becomes one literal "&", and a trailing "&" with nothing after it is
  // dropped.
  EXPECT_EQ(gui::stripMnemonic(QStringLiteral("Soll && Ist")), QStringLiteral("Soll & Ist"));
  EXPECT_EQ(gui::stripMnemonic(QStringLiteral("Ende&")), QStringLiteral("Ende"));
}

TEST(Controls, ListsSortWithoutRegardToCaseAndKeepValues) {
  Form f;
  auto* list = f.control<gui::ListBox>(u"LSTLISTE");
  // Items are sorted without regard to case as they are added, giving A, b, c. The values 1 and 2
  // stay with their items. c, added without a value, gives its text as its value.
  list->addItem(QStringLiteral("b"), 2);
  list->addItem(QStringLiteral("A"), 1);
  list->addItem(QStringLiteral("c"));
  EXPECT_EQ(list->itemText(0), QStringLiteral("A"));
  EXPECT_EQ(list->itemText(2), QStringLiteral("c"));
  // With nothing selected the value is an empty Value.
  EXPECT_EQ(list->value(), Value());
  list->selectItem(1);
  EXPECT_EQ(list->value(), Value(2));
  list->selectItem(2);
  EXPECT_EQ(list->value(), Value("c"));  // no value: the text
  // setValue selects the item whose value matches, so 1 selects A.
  list->setValue(1);
  EXPECT_EQ(list->currentItemText(), QStringLiteral("A"));
  // findItem also ignores case, so "B" is found at index 1.
  EXPECT_EQ(list->findItem(QStringLiteral("B")), 1);

  auto* combo = f.control<gui::ComboBox>(u"CMBART");
  // setValue("Z") selects the item carrying that value, Zeta, which sorts after alpha.
  EXPECT_FALSE(combo->isEditable());
  combo->addItem(QStringLiteral("Zeta"), QStringLiteral("Z"));
  combo->addItem(QStringLiteral("alpha"), QStringLiteral("A"));
  EXPECT_EQ(combo->itemText(0), QStringLiteral("alpha"));
  combo->setValue(QStringLiteral("Z"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("Zeta"));
  EXPECT_EQ(combo->value(), Value("Z"));
}

TEST(Controls, RadioButtonsOfOneGroupExcludeEachOther) {
  Form f;
  auto* eins = f.control<gui::RadioButton>(u"RBEINS");
  auto* zwei = f.control<gui::RadioButton>(u"RBZWEI");
  auto* aktiv = f.control<gui::CheckBox>(u"CHKAKTIV");
  eins->setChecked(true);
  aktiv->setChecked(true);
  // Clicking zwei unchecks eins, since both belong to one radio group. The check box is not part
  // of that group and stays checked.
  zwei->click();
  EXPECT_FALSE(eins->isChecked());
  EXPECT_TRUE(zwei->isChecked());
  EXPECT_TRUE(aktiv->isChecked());
  EXPECT_EQ(aktiv->value(), Value(true));

  // A group not taken from the template, with id 299. fillUsing pairs each named button with the
  // value it stands for, so value() reads "2" from the checked RBZWEI and setValue("1") checks
  // RBEINS.
  auto* group = new gui::RadioButtonGroup(&f, gui::ControlTemplate{299, gui::ControlKind::RadioButtonGroup, "RBG"});
  group->fillUsing({{QStringLiteral("RBEINS"), QStringLiteral("1")}, {QStringLiteral("RBZWEI"), QStringLiteral("2")}});
  EXPECT_EQ(group->value(), Value("2"));
  group->setValue(QStringLiteral("1"));
  EXPECT_TRUE(eins->isChecked());
}

TEST(Controls, EventsReachTheWindowOnlyOnceItIsBuilt) {
  Form f;
  EXPECT_TRUE(f.events.isEmpty());  // setting up the controls reports nothing
  f.show();
  f.activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &f);
  auto* edit = f.control<gui::SingleLineEdit>(u"SLENAME");
  f.control(u"CHKAKTIV")->asWidget()->setFocus();
  // Focus is parked on CHKAKTIV and the log cleared, so the log starts with SLENAME gaining focus.
  f.events.clear();
  edit->setFocus();
  // Each typed character gives one change event, so "ab" gives two.
  QTest::keyClicks(edit, QStringLiteral("ab"));
  auto* list = f.control<gui::ListBox>(u"LSTLISTE");
  list->addItem(QStringLiteral("x"));
  list->setFocus();
  EXPECT_EQ(list->currentIndex(), -1);  // taking the focus selects nothing
  QApplication::processEvents();        // lays the item out
  const QPoint at = list->visualItemRect(list->item(0)).center();
  // From this click and the double click that follows, the window sees one select and one click of
  // LSTLISTE.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);  // the first click of the two
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  // The program's own changes of a list are no events.
  list->selectItem(-1);
  list->addItem(QStringLiteral("y"));
  f.control<gui::MultiLineEdit>(u"MLEBEMERKUNG")->setText(QStringLiteral("gesetzt"));
  // SLENAME's blur is logged before the list's events, because the list took the focus from it.
  EXPECT_EQ(f.events, QStringList({"focus SLENAME", "change SLENAME", "change SLENAME", "blur SLENAME",
                                   "select LSTLISTE", "click LSTLISTE"}));
  f.close();
}

TEST(Controls, ControlsFollowTheEdgesTheTemplateGives) {
  Form f;
  f.show();
  auto geo = [&](const char16_t* name) { return f.control(name)->asWidget()->geometry(); };
  const QRect ok = geo(u"PSHOK"), help = geo(u"PSHHILFE"), memo = geo(u"MLEBEMERKUNG"), name = geo(u"SLENAME");
  // After growing by 40 by 30, PSHOK follows the bottom right corner and moves by both amounts.
  // PSHHILFE follows the bottom and moves down 30. MLEBEMERKUNG grows by the full amount. SLENAME,
  // with no edges, stays put.
  f.resize(f.size() + QSize(40, 30));
  EXPECT_EQ(geo(u"PSHOK"), ok.translated(40, 30));
  EXPECT_EQ(geo(u"PSHHILFE"), help.translated(0, 30));
  EXPECT_EQ(geo(u"MLEBEMERKUNG"), memo.adjusted(0, 0, 40, 30));
  EXPECT_EQ(geo(u"SLENAME"), name);
  f.close();
}

TEST(Controls, EditsTakeTheirStyles) {
  Form f;
  auto* edit = f.control<gui::SingleLineEdit>(u"SLENAME");
  // Only "abc" of the six typed characters fit the limit of 3. A limit of 0 removes it, which the
  // four-character "[42]" below needs.
  edit->setTextLimit(3);
  QTest::keyClicks(edit, QStringLiteral("abcdef"));
  EXPECT_EQ(edit->text(), QStringLiteral("abc"));
  edit->setTextLimit(0);
  // The formatter pair turns a value into text and back. Setting empty functions removes it before
  // the picture is set.
  edit->setFormatter([](const Value& v) { return QStringLiteral("[%1]").arg(v.toNumber()); },
                     [](const QString& t) { return Value(t.mid(1, t.size() - 2).toDouble()); });
  edit->setValue(42);
  EXPECT_EQ(edit->text(), QStringLiteral("[42]"));
  EXPECT_EQ(edit->value(), Value(42));
  edit->setFormatter({}, {});
  // With this picture, 1234.5 shows as "    1.234,50": 12 characters, padded on the left, with a
  // point for grouping and a comma for decimals. The typed "-12,25" reads back as -12.25.
  edit->setPicture(QStringLiteral("9,999,999.99"));
  edit->setValue(1234.5);
  EXPECT_EQ(edit->text(), QStringLiteral("    1.234,50"));
  edit->setText(QStringLiteral("-12,25"));
  EXPECT_EQ(edit->value(), Value(-12.25));
  // A date set on the same pictured edit comes back as the same date.
  edit->setValue(Date::fromYmd(2026, 12, 1));
  EXPECT_EQ(edit->value(), Value(Date::fromYmd(2026, 12, 1)));
  auto* memo = f.control<gui::MultiLineEdit>(u"MLEBEMERKUNG");
  memo->setTextLimit(5);
  // The limit also cuts text set by the program, keeping 5 of the 7 characters.
  memo->setText(QStringLiteral("1234567"));
  EXPECT_EQ(memo->text(), QStringLiteral("12345"));
}

}  // namespace
}  // namespace vz::test

#include "controls_test.moc"
