/*
 * Drives the progress and busy boxes and the bulk-append database wrapper through their public
 * calls, checking what a user or caller sees. The progress tests run a polling loop in which
 * update returns false once the user has cancelled, so the loop has to stop and the caller has to
 * end the dialog itself. The busy-box test then installs a ScriptedUiService through
 * UiServiceGuard, so error boxes from CallProgresWin are recorded instead of shown. The BulkAppend
 * fixture writes two DBF tables whose field sets only partly overlap into a temporary directory,
 * and each test opens them again.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "controls/dlganzeige.h"
#include "controls/dlgprogress.h"
#include "controls/mydbserver.h"
#include "platform/base/uiservice.h"
#include "widgettest.h"

namespace vz::test {
namespace {

TEST(ProgressDialog, CancelStopsThePollingLoop) {
  DlgProgress dlg;
  dlg.setCaption(QStringLiteral("Ausgeschiedenes Inventar löschen"));
  dlg.setCount(250);
  dlg.show();
  EXPECT_EQ(dlg.windowModality(), Qt::ApplicationModal);
  // The typed lookup returns the design's cancel button as a PushButton, so the queued "click"
  // slot below can be invoked on it.
  auto* cancel = dlg.control<gui::PushButton>(u"PSHCANCEL");
  int steps = 0;
  for (int i = 1; i <= 250; ++i) {
    if (!dlg.update(i, QStringLiteral("Satz %1").arg(i))) break;
    ++steps;
    // The user presses "Abbruch" while step 3 runs; the next update lets the click happen.
    if (i == 3) QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
  }
  // Only updates that returned true are counted: updates 1, 2 and 3 succeed, update 4 sees the
  // cancel and breaks the loop, which gives 3.
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(dlg.cancelled());
  // Steps 1 to 3 share the bar's first position: the texts of steps 2 and 3 never showed.
  EXPECT_EQ(dlg.control(u"TXTFEEDBACK")->text(), QStringLiteral("Satz 1"));
  // The percent label also still shows the first step's value, because the bar did not move for
  // steps 2 and 3.
  EXPECT_EQ(dlg.control(u"TXTPERCENT")->text(), QStringLiteral("1 %"));
  // Once the dialog is cancelled, updateText reports false as well, so a caller that only sets
  // text still notices the cancel.
  EXPECT_FALSE(dlg.updateText(QStringLiteral("weiter")));
  dlg.endDialog();
  dlg.endDialog();  // harmless
  // After a cancel, the test expects the dialog's result code to be 99.
  EXPECT_EQ(dlg.result(), 99);
  EXPECT_FALSE(dlg.isVisible());
}

TEST(ProgressDialog, EscapeCancelsEvenWithTheButtonDisabled) {
  DlgProgress dlg;
  dlg.setCancel(false);
  dlg.setCancel(true);  // stays disabled
  // With the percent display switched off, the TXTPERCENT label keeps its design text even when
  // the bar reaches its end.
  dlg.setPercent(false);
  dlg.setCount(4);
  dlg.show();
  EXPECT_FALSE(dlg.control(u"PSHCANCEL")->asWidget()->isEnabled());
  // With a count of 4, update(4) puts the bar at position 100 and still returns true, because
  // nothing has cancelled yet.
  EXPECT_TRUE(dlg.update(4));
  EXPECT_EQ(dlg.barPosition(), 100);
  EXPECT_EQ(dlg.control(u"TXTPERCENT")->text(), QStringLiteral("99 %"));  // the design text stays
  // Escape cancels even though the button is disabled, and it does not hide the dialog, so the
  // next update returns false.
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_TRUE(dlg.isVisible());  // only the caller ends it
  EXPECT_FALSE(dlg.update(4));
  dlg.endDialog();
}

// anzeige sets the box's text and returns false while the box runs; after Escape it returns true,
// which tells the caller to stop.
TEST(BusyBoxes, AnzeigeAnswersOnceEnded) {
  DlgAnzeige box;
  box.setCaption(QStringLiteral("Suche"));
  box.show();
  EXPECT_FALSE(box.anzeige(QStringLiteral("Es wird gesucht....")));
  EXPECT_EQ(box.text(), QStringLiteral("Es wird gesucht...."));
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_TRUE(box.anzeige(QStringLiteral("Es wird weiter gesucht....")));
  box.endDialog(0);
  EXPECT_FALSE(box.isVisible());

  // Until guard leaves scope, message boxes go to the scripted service, which records their
  // caption and text.
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  CallProgresWin bar;
  EXPECT_EQ(bar.caption(), QStringLiteral("Default Caption"));
  EXPECT_EQ(bar.message(), QStringLiteral("Default Message"));
  // Numbers are clamped to 0..100 and fractions are cut off: -5 gives 0, 250 gives 100 and 42.9
  // gives 42, and none of these posts a message.
  EXPECT_EQ(bar.setPercent(-5), 0);
  EXPECT_EQ(bar.setPercent(250), 100);
  EXPECT_EQ(bar.setPercent(42.9), 42);
  EXPECT_TRUE(ui.messages().empty());
  // A string percent and an integer message are type errors: each returns a fallback (0 or "No
  // good") and posts one "Fehler" message, so two are recorded.
  EXPECT_EQ(bar.setPercent(QStringLiteral("50")), 0);
  EXPECT_EQ(bar.setMessage(7), QStringLiteral("No good"));
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].caption, QStringLiteral("Fehler"));
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Percent := STRING , or what."));
  EXPECT_EQ(ui.messages()[1].text, QStringLiteral("Message := INT , or what."));
}

// Bulk append: a source with a field the target lacks, a target with a field the source lacks.
class BulkAppend : public ::testing::Test {
 protected:
  // The source has KONTO, BETRAG and NUR_QUELLE; the target lists BETRAG and KONTO in another
  // order and adds NUR_ZIEL, so only the two shared names can be copied.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    source = dir.filePath(QStringLiteral("QUELLE.DBF"));
    target = dir.filePath(QStringLiteral("ZIEL.DBF"));
    ASSERT_TRUE(db::DbServer::create(source, {{"KONTO", u'C', 10}, {"BETRAG", u'N', 10, 2}, {"NUR_QUELLE", u'C', 5}}));
    ASSERT_TRUE(db::DbServer::create(target, {{"BETRAG", u'N', 10, 2}, {"NUR_ZIEL", u'C', 3}, {"KONTO", u'C', 10}}));
    db::DbServer s(source);
    // BETRAG is i * 1.5, which gives the five values 1.5, 3, 4.5, 6 and 7.5.
    for (int i = 1; i <= 5; ++i) {
      ASSERT_TRUE(s.append());
      ASSERT_TRUE(s.fieldPut(u"KONTO", QStringLiteral("K%1").arg(i)));
      ASSERT_TRUE(s.fieldPut(u"BETRAG", i * 1.5));
      ASSERT_TRUE(s.fieldPut(u"NUR_QUELLE", QStringLiteral("x")));
    }
  }
  // QTemporaryDir removes the directory and both tables when the fixture is destroyed.
  QTemporaryDir dir;
  QString source;
  QString target;
};

TEST_F(BulkAppend, FilteredSourceCopiesSameNamedFieldsOnly) {
  db::DbServer from(source);
  MyDbServer to(target);
  ASSERT_TRUE(to.used());
  // BETRAG > 3.0 passes records 3, 4 and 5 (4.5, 6 and 7.5); record 2 holds exactly 3.0 and is not
  // greater.
  ASSERT_TRUE(to.myAppendDb(from, db::Predicate::compare(QStringLiteral("BETRAG"), db::CompareOp::Greater, 3.0)));
  EXPECT_EQ(to.appended(), 3);
  EXPECT_TRUE(from.eof());  // the source is left at its end with the filter set
  ASSERT_TRUE(to.goTop());
  QStringList rows;
  for (; !to.eof(); to.skip())
    rows << QStringLiteral("%1 %2 [%3]")
                .arg(to.fieldGet(u"KONTO").toString().trimmed())
                .arg(to.fieldGet(u"BETRAG").toNumber())
                .arg(to.fieldGet(u"NUR_ZIEL").toString().trimmed());
  // NUR_ZIEL stays blank because the source has no such field, and NUR_QUELLE has nowhere to go.
  EXPECT_EQ(rows, QStringList({"K3 4.5 []", "K4 6 []", "K5 7.5 []"}));

  // Without a filter every record; silently, without a dialog.
  MyDbServer again(target);
  // The source was left at its end with a filter set, yet all five records are copied; together
  // with the three from before, that makes 8.
  ASSERT_TRUE(again.myAppendDb2(from));
  EXPECT_EQ(again.appended(), 5);
  EXPECT_EQ(again.recCount(), 8u);
}

TEST_F(BulkAppend, AFailedAppendIsReported) {
  db::DbServer from(source);
  // With both extra flags set, the target refuses appends: myAppendDb returns false and adds no
  // record.
  MyDbServer readOnly(target, true, true);
  ASSERT_TRUE(readOnly.used());
  EXPECT_FALSE(readOnly.myAppendDb(from));
  EXPECT_EQ(readOnly.recCount(), 0u);
  // A value that does not fit its field stops the copy too.
  const QString narrow = dir.filePath(QStringLiteral("SCHMAL.DBF"));
  // A numeric field of 3 digits with no decimals cannot hold 12345.
  ASSERT_TRUE(db::DbServer::create(narrow, {{"BETRAG", u'N', 3, 0}}));
  db::DbServer big(source);
  ASSERT_TRUE(big.goTop());
  // Only the first source record gets the oversized value, so the copy fails on its very first
  // record and appended stays 0.
  ASSERT_TRUE(big.fieldPut(u"BETRAG", 12345.0));
  MyDbServer small(narrow);
  EXPECT_FALSE(small.myAppendDb2(big));
  EXPECT_EQ(small.appended(), 0);
  ASSERT_TRUE(small.goTop());
  EXPECT_TRUE(small.eof());  // the half-written record is not left behind
}

}  // namespace
}  // namespace vz::test
