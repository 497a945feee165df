#include <gtest/gtest.h>

#include "guitest.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "platform/gui/qtuiservice.h"
#include "platform/gui/textbox.h"

namespace vz::test {
namespace {

// Presses a key in the box that is about to open.
MsgAnswer answerWithKey(gui::QtUiService& ui, const MessageRequest& r, Qt::Key key) {
  QObject run;
  QTimer::singleShot(0, &run, [key] {
    QPointer<QWidget> box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, key);
    QTimer::singleShot(0, box, [box] { box->close(); });
  });
  return ui.message(r);
}

TEST(QtUiService, EscapeGivesTheCancelLikeAnswer) {
  struct Case {
    MsgButtons buttons;
    MsgAnswer escape;
  };
  gui::QtUiService ui;
  for (const Case c :
       {Case{MsgButtons::Ok, MsgAnswer::Ok}, Case{MsgButtons::OkCancel, MsgAnswer::Cancel},
        Case{MsgButtons::YesNo, MsgAnswer::No}, Case{MsgButtons::YesNoCancel, MsgAnswer::Cancel},
        Case{MsgButtons::RetryCancel, MsgAnswer::Cancel}, Case{MsgButtons::AbortRetryIgnore, MsgAnswer::Abort}}) {
    EXPECT_EQ(gui::cancelAnswer(c.buttons), c.escape);
    MessageRequest r;
    r.caption = QStringLiteral("Abfrage");
    r.text = QStringLiteral("Programm wirklich beenden?");
    r.buttons = c.buttons;
    EXPECT_EQ(answerWithKey(ui, r, Qt::Key_Escape), c.escape) << int(c.buttons);
  }
}

TEST(QtUiService, EnterTakesTheDefaultButton) {
  gui::QtUiService ui;
  MessageRequest r;
  r.icon = MsgIcon::Question;
  r.text = QStringLiteral("Soll dieses Konto tatsächlich gelöscht werden?");
  r.buttons = MsgButtons::YesNo;
  r.defaultButton = MsgAnswer::No;
  EXPECT_EQ(answerWithKey(ui, r, Qt::Key_Return), MsgAnswer::No);
  r.defaultButton = MsgAnswer::None;
  EXPECT_EQ(answerWithKey(ui, r, Qt::Key_Return), MsgAnswer::Yes);
}

TEST(TextBox, GoesThroughTheInstalledService) {
  ScriptedUiService scripted;
  UiServiceGuard guard(&scripted);
  scripted.answer(MsgAnswer::No);
  gui::TextBox box(QStringLiteral("Abfrage"), QStringLiteral("Wirklich?"), MsgButtons::YesNo, MsgIcon::Question);
  box.setDefault(MsgAnswer::No);
  EXPECT_EQ(box.show(), MsgAnswer::No);
  gui::infoBox(QStringLiteral("Hinweis"), QStringLiteral("Konto nicht gefunden."));
  ASSERT_EQ(scripted.messages().size(), 2u);
  EXPECT_EQ(scripted.messages()[0].defaultButton, MsgAnswer::No);
  EXPECT_EQ(scripted.messages()[1].icon, MsgIcon::Information);
  EXPECT_EQ(scripted.messages()[1].caption, QStringLiteral("Hinweis"));
}

}  // namespace
}  // namespace vz::test
