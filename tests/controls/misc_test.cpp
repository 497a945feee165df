/*
 * Covers the remaining controls with one test each: a tab control that makes its pages from
 * registered classes by tab name, modal switching and table display in DtaWindow, style and
 * geometry helpers, a file field and a timer field, a two-state bitmap button and the fixed-text
 * colours. The tab tests build their dialog from the testTabs template registered here. The file
 * request goes through a ScriptedUiService, so no real dialog opens.
 */
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "controls/controlmethods.h"
#include "controls/dtawindow.h"
#include "controls/filesle.h"
#include "controls/myfixedtext.h"
#include "controls/tabstandard.h"
#include "controls/wmbitmapbutton.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/formwindow.h"
#include "widgettest.h"

namespace vz::test {
namespace {

// A page class created by its tab's name.
class PageA : public QWidget {
  Q_OBJECT
 public:
  // Counts each construction, so the test can tell whether the tab control made the page once or
  // more often.
  explicit PageA(QWidget* owner) : QWidget(owner) { ++made; }
  static inline int made = 0;
};

// One tab control with id 100 fills the dialog, and TabStandard is created with that id.
const gui::DialogTemplate testTabs{"testTabs", {0, 0, 200, 120},
                                   "Reiter",   {"MS Shell Dlg", 8},
                                   0,          {{100, gui::dlg::TabControl, "TABS", "", {5, 5, 190, 110}}}};
VZ_REGISTER_TEMPLATE(testTabs);

TEST(TabStandard, PagesByNameAndDisabledTabs) {
  // Registers PageA under PAGEA, the tab name that makes this page.
  gui::WindowClasses::add<PageA>(QStringLiteral("PAGEA"));
  gui::DialogWindow dlg(nullptr, u"testTabs", false);
  auto* tabs = new TabStandard(&dlg, 100);
  for (const char* name : {"PAGEA", "B", "C", "D"})
    tabs->appendTab(QString::fromLatin1(name), QString::fromLatin1(name));
  dlg.show();
  // Reset after show, so only pages made by the selections below are counted.
  PageA::made = 0;
  // Selection matches the tab name regardless of case.
  ASSERT_TRUE(tabs->selectTab(u"pagea"));
  QWidget* page = tabs->getPageSym(u"PAGEA");
  ASSERT_NE(qobject_cast<PageA*>(page), nullptr);
  tabs->selectTab(u"B");
  tabs->selectTab(u"PAGEA");
  // Going to B and back reuses the page, so only one PageA was made.
  EXPECT_EQ(PageA::made, 1);
  // getPageNum counts from 1 here: number 1 is the PAGEA page at tab index 0.
  EXPECT_EQ(tabs->getPageNum(1), page);

  // Selected B, C disabled: Right goes to D, Home to A, End to D; Right at D stays.
  tabs->selectTab(u"B");
  // Disabling C also disables index 2 of the Qt tab bar.
  tabs->disable(u"C");
  EXPECT_FALSE(tabs->isEnabled(u"C"));
  EXPECT_FALSE(tabs->tabBar()->isTabEnabled(2));
  QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
  EXPECT_EQ(tabs->selectedTab(), QStringLiteral("D"));
  QTest::keyClick(tabs->tabBar(), Qt::Key_Home);
  EXPECT_EQ(tabs->selectedTab(), QStringLiteral("PAGEA"));
  QTest::keyClick(tabs->tabBar(), Qt::Key_End);
  EXPECT_EQ(tabs->selectedTab(), QStringLiteral("D"));
  QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
  EXPECT_EQ(tabs->selectedTab(), QStringLiteral("D"));
  // A click on the disabled tab does nothing.
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
  EXPECT_EQ(tabs->selectedTab(), QStringLiteral("D"));
  // Disabling the selected tab selects the first enabled one; the program may select a disabled tab.
  tabs->disable(u"D");
  EXPECT_EQ(tabs->selectedTab(), QStringLiteral("PAGEA"));
  tabs->selectTab(u"C");
  EXPECT_EQ(tabs->selectedTab(), QStringLiteral("C"));
  // C, selected though disabled, is still listed as disabled after enableAllEx, and deleting it
  // empties the list.
  tabs->enableAllEx();
  EXPECT_EQ(tabs->disabledTabs(), QStringList{"C"});
  // An empty text is refused, and a 200-character text is accepted but cut to 127.
  EXPECT_FALSE(tabs->changeTabText(u"C", QString()));
  EXPECT_TRUE(tabs->changeTabText(u"C", QString(200, u'x')));
  EXPECT_EQ(tabs->getTabText(u"C").size(), 127);
  EXPECT_TRUE(tabs->deleteTab(u"C"));
  EXPECT_TRUE(tabs->disabledTabs().isEmpty());
}

TEST(DtaWindow, ModalSwitchEnablesOnlyWhatItDisabled) {
  QWidget parent;
  auto* a = new gui::FormWindow(&parent);
  auto* b = new gui::FormWindow(&parent);
  auto* self = new DtaWindow(&parent);
  b->setEnabled(false);  // disabled for a reason of its own
  self->setEnabled(false);
  // setModal disables the other FormWindow under the same parent and enables this window.
  self->setModal();
  EXPECT_FALSE(a->isEnabled());
  EXPECT_TRUE(self->isEnabled());
  // Ending modal mode enables a again, which it disabled, but not b, which was disabled before.
  self->setModal(false);
  EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(b->isEnabled());
}

namespace {
class ReadOnlyOwner : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool readOnly MEMBER m_readOnly)
 public:
  // DtaWindow reads and writes this through the readOnly property that the MEMBER declaration
  // exposes; it starts true.
  bool m_readOnly = true;
};
}  // namespace

TEST(DtaWindow, ShowsTheRecordOfItsTableAndTheOwnersReadOnlyState) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Inv_fach.dbf"));
  // A one-field table, type C and width 20, with one record that holds Physik.
  ASSERT_TRUE(db::DbServer::create(file, {{QStringLiteral("FACH"), u'C', 20}}));
  db::DbServer table(file);
  ASSERT_TRUE(table.append());
  ASSERT_TRUE(table.fieldPut(u"FACH", QStringLiteral("Physik")));
  ReadOnlyOwner owner;
  DtaWindow w(&owner, u"testDtaWindow");
  // After use binds the table, the FACH control shows the current record's field, padded to width,
  // hence the trim.
  w.use(&table);
  EXPECT_EQ(w.control(u"FACH")->text().trimmed(), QStringLiteral("Physik"));
  // The window takes its read-only state from the owner's property, which is true.
  EXPECT_TRUE(w.readOnly());
  w.setReadOnly(false);
  // Setting the state on the window writes it back to the owner.
  EXPECT_FALSE(owner.m_readOnly);
}

TEST(GuiMethods, StylesCentringAndTabHighlight) {
  FieldsDialog dlg;
  auto* ok = static_cast<QPushButton*>(dlg.control(u"PSHOK")->asWidget());
  dlg.show();
  ok->setDefault(true);
  // setDefault shows up as the DefPushButton style, and removing or adding that style switches
  // isDefault.
  EXPECT_TRUE(hasStyle(ok, ws::DefPushButton));
  EXPECT_TRUE(removeStyle(ok, ws::DefPushButton));
  EXPECT_FALSE(ok->isDefault());
  EXPECT_TRUE(removeStyle(ok, ws::DefPushButton));  // nothing to remove
  EXPECT_TRUE(addStyle(ok, ws::DefPushButton));
  EXPECT_TRUE(ok->isDefault());
  // (1024 - 301) / 2 = 361 with integer division, and (768 - 200) / 2 = 284.
  EXPECT_EQ(centerOrigin(QRect(0, 0, 1024, 768), QSize(301, 200)), QPoint(361, 284));
  // Red goes into the low byte: 197 is C5, 240 is F0 and 255 is FF.
  EXPECT_EQ(colorRgb(QColor(197, 240, 255)), 0xFFF0C5u);

  gui::DialogWindow tabsDlg(nullptr, u"testTabs", false);
  auto* tabs = new TabStandard(&tabsDlg, 100);
  tabs->appendTab(QStringLiteral("TABELLE"), QStringLiteral("Tabelle"));
  tabs->appendTab(QStringLiteral("FORMULAR"), QStringLiteral("Formular"));
  // Tab names match regardless of case, as with selectTab.
  setHighlight(*tabs, u"formular");
  EXPECT_TRUE(tabs->isTabHighlighted(1));
  setHighlight(*tabs, u"FORMULAR", false);
  EXPECT_FALSE(tabs->isTabHighlighted(1));
}

TEST(SpecialFields, FileSearchAndTimer) {
  FieldsDialog dlg;
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  auto* file = new PbFileSle(&dlg, 101);
  dlg.showActive();
  file->setText(QStringLiteral("alt.dbf"));
  // The scripted answer is what the next file request returns.
  ui.answerFiles({QStringLiteral("/daten/neu.dbf")});
  QTest::mouseClick(file->oButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(ui.requests().size(), 1u);
  // The request starts from the field's current text and one all-files filter.
  EXPECT_EQ(ui.requests()[0].file.fileName, QStringLiteral("alt.dbf"));
  EXPECT_EQ(ui.requests()[0].file.filters, QStringList{"All FIles (*.*)"});
  EXPECT_EQ(file->text(), QStringLiteral("/daten/neu.dbf"));
  // The chosen path replaces the text, and the focus returns to the field.
  EXPECT_TRUE(file->hasFocus());
  // A read-only file field opens no dialog.
  file->setReadOnly(true);
  QTest::mouseDClick(file, Qt::LeftButton);
  EXPECT_EQ(ui.requests().size(), 1u);

  std::int64_t now = 0;
  // The lambda is the clock, so the test moves time by setting now.
  auto* timer = new TimerSle(&dlg, 102, [&] { return now; });
  timer->setStyle(TimerSleClock::Seconds);
  timer->start();
  now = 10'000;
  timer->stop();
  timer->sleTimer();
  // In the Seconds style, 10 000 clock units show as 10.
  EXPECT_EQ(timer->text(), QStringLiteral("10"));
  timer->setStyle(TimerSleClock::DecimalMinutes);
  timer->start();
  now = 100'000;
  timer->sleTimer();
  // 1,67 is 100 000 / 60 000 rounded to two places; the 90 000 since the second start alone would
  // give 1,50, so the reading includes the first run.
  EXPECT_EQ(timer->text(), QStringLiteral("1,67"));
  timer->reset();
  // reset stops the timer and shows 0.
  EXPECT_FALSE(timer->running());
  EXPECT_EQ(timer->text(), QStringLiteral("0"));
}

TEST(BitmapButton, TwoStateStaysDownUntilTheNextClick) {
  QWidget parent;
  WmBitmapButton button(&parent, QRect(0, 0, 30, 22));
  button.setTwoState(true);
  // With two-state on, the first press and release leave the button down, and the second press and
  // release bring it up.
  QTest::mousePress(&button, Qt::LeftButton);
  EXPECT_TRUE(button.lDown());
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_TRUE(button.lDown());
  QTest::mousePress(&button, Qt::LeftButton);
  EXPECT_TRUE(button.lDown());
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_FALSE(button.lDown());
}

TEST(FixedTexts, LookAndSets) {
  FieldsDialog dlg;
  auto* text = new Stat_FixedText(&dlg, 101);
  // A fixed text paints its window background in this grey.
  EXPECT_EQ(text->palette().color(QPalette::Window), QColor(236, 236, 236));
  const Colors c;
  const Brushes b;
  // Each brush uses the colour of the same name in Colors; blue is checked against a literal.
  EXPECT_EQ(b.brown.color(), c.brown);
  EXPECT_EQ(b.darkGreen.color(), c.darkGreen);
  EXPECT_EQ(b.blue.color(), QColor(0, 255, 255));
}

}  // namespace
}  // namespace vz::test

#include "misc_test.moc"
