/*
 * Tests DialogWindow and the dialog-unit and font helpers it relies on. DriveDialog opens the
 * TESTKOPIERZIEL template, fills its drive list, and counts postInit and queryClose calls.
 * runModal from guitest.h runs the dialog modally while the given action runs, then returns the
 * dialog's result. The cases check result 1 for OK and 2 for cancel, Escape or the frame, a close
 * that queryClose refuses, and postInit running once across two modal runs.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "guitest.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialogunits.h"
#include "platform/gui/fonts.h"

namespace vz::test {
namespace {

using gui::ControlEvent;

class DriveDialog : public gui::DialogWindow {
  Q_OBJECT
 public:
  explicit DriveDialog(QWidget* owner = nullptr) : DialogWindow(owner, u"TESTKOPIERZIEL") {
    m_list = control<gui::ListBox>(u"LstDrives");
    m_list->addItem(QStringLiteral("F:\\"));
    m_list->addItem(QStringLiteral("E:\\"));
  }
  // endDialog ends the modal run with the given code: 1 for OK, 2 for cancel.
  Q_INVOKABLE void pshOk() { endDialog(1); }
  Q_INVOKABLE void pshCancel() { endDialog(2); }
  void postInit() override {
    ++postInits;
    m_list->selectItem(0);
  }
  // Each close attempt asks here, and returning false keeps the dialog open.
  bool queryClose() override {
    ++queries;
    return allowClose;
  }
  void listBoxClick(const ControlEvent& e) override {
    // A click on the drive list counts as OK.
    if (e.name() == QLatin1String("LSTDRIVES")) pshOk();
  }

  gui::ListBox* m_list;
  int postInits = 0;
  int queries = 0;
  bool allowClose = true;
};

TEST(DialogUnits, ConvertLikeTheDialogManager) {
  // With base units 6 by 13, x = units * 6 / 4 and y = units * 13 / 8. For example, 81 units give
  // 121.5, rounded to 122, and 131.6, rounded to 132. Likewise 7 units give 10.5, rounded to 11,
  // and 11.4, rounded to 11.
  const gui::DialogUnits u(6, 13);
  struct Case {
    int units, x, y;
  };
  // Halves round away from zero, as MulDiv does.
  for (const Case c : {Case{0, 0, 0}, Case{1, 2, 2}, Case{4, 6, 7}, Case{7, 11, 11}, Case{8, 12, 13},
                       Case{81, 122, 132}, Case{130, 195, 211}}) {
    EXPECT_EQ(u.x(c.units), c.x) << c.units;
    EXPECT_EQ(u.y(c.units), c.y) << c.units;
  }
  // Both corners are converted, so neighbours stay neighbours.
  EXPECT_EQ(u.rect({7, 8, 53, 52}), QRect(11, 13, 79, 85));
  EXPECT_EQ(u.rect({60, 8, 10, 10}).left(), u.rect({7, 8, 53, 52}).right() + 1);
  // Converting back, 195 pixels are 130 units and 132 pixels are 132 * 8 / 13 = 81.2, which gives
  // 81 units.
  EXPECT_EQ(u.unitsX(195), 130);
  EXPECT_EQ(u.unitsY(132), 81);
}

TEST(DialogUnits, GrowWithTheFont) {
  const gui::DialogUnits small(gui::makeFont(u"MS Shell Dlg", 8));
  const gui::DialogUnits large(gui::makeFont(u"MS Shell Dlg", 12));
  EXPECT_GT(small.baseX(), 3);
  EXPECT_GT(small.baseY(), 9);
  EXPECT_GT(large.baseX(), small.baseX());
  EXPECT_GT(large.baseY(), small.baseY());
}

TEST(Fonts, WindowsFacesMapToInstalledFamilies) {
  const QString ui = gui::mapFontFamily(u"MS Sans Serif");
  EXPECT_FALSE(ui.isEmpty());
  // Face names match in any case, and an unknown face falls back to the same family as MS Sans
  // Serif.
  EXPECT_EQ(gui::mapFontFamily(u"ms shell dlg"), ui);
  EXPECT_EQ(gui::mapFontFamily(u"Arial"), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(gui::mapFontFamily(u"Arial Cyr"), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(gui::mapFontFamily(u"Courier New"), QStringLiteral("Liberation Mono"));
  EXPECT_EQ(gui::mapFontFamily(u"Keine Schrift"), ui);
  const QFont f = gui::makeFont(u"Courier New", 9, true);
  EXPECT_EQ(f.family(), QStringLiteral("Liberation Mono"));
  EXPECT_EQ(f.pointSizeF(), 9.0);
  EXPECT_TRUE(f.bold());
}

TEST(DialogWindow, TakesItsGeometryFromTheTemplateInDialogUnits) {
  DriveDialog d;
  const gui::DialogUnits& u = d.units();
  EXPECT_EQ(d.size(), u.size(130, 81));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Kopierziel festlegen"));
  EXPECT_EQ(d.control(u"pshok")->asWidget()->geometry(), u.rect({68, 8, 54, 13}));
  EXPECT_EQ(d.control(102), d.control(u"PSHCANCEL"));
  EXPECT_EQ(d.controls().size(), 4);
  // No system menu: no close box.
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
  // An unknown template name makes the constructor throw std::invalid_argument.
  EXPECT_THROW(gui::DialogWindow(nullptr, u"gibtEsNicht"), std::invalid_argument);
}

TEST(DialogWindow, EndsWithOneForOkAndTwoForCancelEscapeAndTheFrame) {
  struct Case {
    const char* what;
    std::function<void(DriveDialog&)> act;
    int result;
  };
  const Case cases[] = {
      {"OK button", [](DriveDialog& d) { QTest::mouseClick(d.control(u"PSHOK")->asWidget(), Qt::LeftButton); }, 1},
      {"cancel button",
       [](DriveDialog& d) { qobject_cast<QPushButton*>(d.control(u"PSHCANCEL")->asWidget())->click(); }, 2},
      {"Escape", [](DriveDialog& d) { QTest::keyClick(d.m_list, Qt::Key_Escape); }, 2},
      {"frame", [](DriveDialog& d) { d.close(); }, 2},
      {"double click on a list item", [](DriveDialog& d) { emit d.m_list->itemDoubleClicked(d.m_list->item(0)); }, 1},
  };
  for (const Case& c : cases) {
    DriveDialog d;
    // Each case gets a fresh dialog. The result must come both from runModal and from result(),
    // and the dialog must be hidden afterwards.
    EXPECT_EQ(runModal(d, [&] { c.act(d); }), c.result) << c.what;
    EXPECT_EQ(d.result(), c.result) << c.what;
    EXPECT_FALSE(d.isVisible()) << c.what;
  }
}

TEST(DialogWindow, QueryCloseCanKeepItOpen) {
  DriveDialog d;
  d.allowClose = false;
  const int result = runModal(d, [&] {
    QTest::keyClick(d.m_list, Qt::Key_Escape);
    d.close();
    EXPECT_TRUE(d.isVisible());
    d.pshOk();
  });
  // Escape and close are both refused, so queryClose is asked twice. pshOk then ends the run with
  // 1.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(d.queries, 2);
}

TEST(DialogWindow, PostInitRunsOnceBeforeTheFirstShow) {
  DriveDialog d;
  EXPECT_EQ(d.postInits, 0);
  runModal(d, [&] {
    EXPECT_EQ(d.postInits, 1);
    EXPECT_EQ(d.m_list->currentItemText(), QStringLiteral("E:\\"));  // sorted
    d.pshOk();
  });
  // A second modal run of the same dialog does not repeat postInit.
  EXPECT_EQ(runModal(d, [&] { d.pshCancel(); }), 2);
  EXPECT_EQ(d.postInits, 1);
}

}  // namespace
}  // namespace vz::test

#include "dialog_test.moc"
