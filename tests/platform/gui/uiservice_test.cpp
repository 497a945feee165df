/*
 * Exercises QtUiService's real message boxes and file dialog by driving them from timers and hooks
 * while they run modally, and routes TextBox through a scripted service. Message boxes are
 * answered with a key press queued before message() starts its loop. The file dialog test does all
 * its work inside the InitDone hook event and keeps the dialog open through FileOk answers, until
 * a final choice is let through.
 */
#include <gtest/gtest.h>

#include "guitest.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/gui/qtuiservice.h"
#include "platform/gui/textbox.h"

namespace vz::test {
namespace {

// Presses a key in the box that is about to open.
MsgAnswer answerWithKey(gui::QtUiService& ui, const MessageRequest& r, Qt::Key key) {
  // The timer belongs to run, so it dies with this call even if no box ever opened.
  QObject run;
  QTimer::singleShot(0, &run, [key] {
    QPointer<QWidget> box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, key);
    // The key may already have ended the box; the QPointer context drops this close if the box is
    // gone.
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
    // The mapping is checked on its own and then against a real box answering Escape. For example,
    // YesNo has no cancel button, so Escape gives No.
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
  // Return picks the set default; with no default, the test expects the first button, Yes.
  EXPECT_EQ(answerWithKey(ui, r, Qt::Key_Return), MsgAnswer::No);
  r.defaultButton = MsgAnswer::None;
  EXPECT_EQ(answerWithKey(ui, r, Qt::Key_Return), MsgAnswer::Yes);
}

// The vertical offset of a widget's top edge inside the dialog, used to compare which of two
// widgets sits higher.
int topIn(const QWidget* w, const QWidget* dialog) { return w->mapTo(dialog, QPoint(0, 0)).y(); }

// Qt's own file dialog: the file list's label above the list, widgets of the caller's below the
// fields, and the hook asked before OK, Enter or a double click on a file ends the dialog. The
// label relies on the names of Qt's own widgets; this test notices when they change.
TEST(QtUiService, FileDialogLabelsItsListAndAsksTheHookBeforeAChoice) {
  QTemporaryDir dir;
  for (const char* name : {"a.dbf", "b.dbf"}) {
    // Opening write-only creates an empty file, which is enough for the dialog to list it.
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  gui::QtUiService ui;
  FileRequest r;
  r.directory = dir.path();
  r.filters = {QStringLiteral("Tabellen (*.dbf)")};
  r.labels.fileList = QStringLiteral("&Dateien:");
  r.extraWidget = [](QWidget*) {
    auto* extra = new QLabel(QStringLiteral("Vorlage"));
    // The object name lets the hook find the label again inside the dialog.
    extra->setObjectName(QStringLiteral("extra"));
    return extra;
  };
  QStringList offered;
  bool refuse = true;
  using K = FileDialogEvent::Kind;
  r.hook = [&](const FileDialogEvent& e) {
    // Returning true refuses the choice and keeps the dialog open. Every offer is logged so the
    // test can count them.
    if (e.kind == K::FileOk) {
      offered << QFileInfo(e.value).fileName();
      return refuse;
    }
    if (e.kind != K::InitDone) return false;
    auto* d = qobject_cast<QFileDialog*>(e.dialog);
    // Whatever goes wrong below, the dialog ends.
    QTimer::singleShot(0, d, [d] { d->reject(); });
    // The list or the detail view, whichever the dialog shows.
    QAbstractItemView* list =
        d->viewMode() == QFileDialog::Detail
            ? static_cast<QAbstractItemView*>(d->findChild<QTreeView*>(QStringLiteral("treeView")))
            : d->findChild<QListView*>(QStringLiteral("listView"));
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = d->findChild<QDialogButtonBox*>();
    // ASSERT macros need a function returning void. The lambda lets them stop the checks early
    // while the hook still returns its bool.
    [&] {
      ASSERT_TRUE(list && edit && buttons);
      auto* label = d->findChild<QLabel*>(QStringLiteral("fileListLabel"));
      ASSERT_NE(label, nullptr) << "Qt's file dialog names its widgets differently now";
      EXPECT_EQ(label->text(), "&Dateien:");
      EXPECT_EQ(label->buddy(), list);
      EXPECT_TRUE(label->isVisible());
      EXPECT_LT(topIn(label, d), topIn(list, d));
      auto* extra = d->findChild<QLabel*>(QStringLiteral("extra"));
      ASSERT_NE(extra, nullptr);
      EXPECT_EQ(extra->parentWidget(), d);
      EXPECT_GT(topIn(extra, d), topIn(edit, d));

      // OK
      d->selectFile(dir.filePath(QStringLiteral("a.dbf")));
      // The Open button is the first way to offer a file. Since refuse is true, the dialog stays
      // up.
      buttons->button(QDialogButtonBox::Open)->click();
      EXPECT_TRUE(d->isVisible());
      // Enter in the name field
      d->selectFile(dir.filePath(QStringLiteral("b.dbf")));
      QTest::keyClick(edit, Qt::Key_Return);
      EXPECT_TRUE(d->isVisible());
      // A double click on a file of the list, once the list has read the folder
      auto* model = qobject_cast<QFileSystemModel*>(list->model());
      ASSERT_NE(model, nullptr);
      QModelIndex a;
      // The model reads the folder in the background, so the test polls up to 5000 ms until a.dbf
      // has an index and a laid-out row.
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            a = model->index(dir.filePath(QStringLiteral("a.dbf")));
            return a.isValid() && list->visualRect(a).isValid();
          },
          5000));
      const QPoint at = list->visualRect(a).center();
      // A double click as the user makes it: press, release, then the double-click press.
      QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
      EXPECT_TRUE(d->isVisible());
      // By now OK, Enter and the double click offered a, b and a once each.
      EXPECT_EQ(offered, (QStringList{"a.dbf", "b.dbf", "a.dbf"}));

      // Now the hook lets the choice through, so Enter on b ends the dialog. That makes the fourth
      // offer counted below.
      refuse = false;
      d->selectFile(dir.filePath(QStringLiteral("b.dbf")));
      QTest::keyClick(edit, Qt::Key_Return);
      EXPECT_FALSE(d->isVisible());
    }();
    return false;
  };
  const QStringList chosen = ui.chooseFiles(r);
  // The result is the absolute path of the one file let through.
  EXPECT_EQ(chosen, QStringList{QFileInfo(dir.filePath(QStringLiteral("b.dbf"))).absoluteFilePath()});
  EXPECT_EQ(offered.size(), 4);
}

TEST(TextBox, GoesThroughTheInstalledService) {
  ScriptedUiService scripted;
  // The guard installs the scripted service for this scope. TextBox and infoBox then reach it
  // instead of a real box.
  UiServiceGuard guard(&scripted);
  scripted.answer(MsgAnswer::No);
  gui::TextBox box(QStringLiteral("Abfrage"), QStringLiteral("Wirklich?"), MsgButtons::YesNo, MsgIcon::Question);
  box.setDefault(MsgAnswer::No);
  EXPECT_EQ(box.show(), MsgAnswer::No);
  gui::infoBox(QStringLiteral("Hinweis"), QStringLiteral("Konto nicht gefunden."));
  // Both calls are recorded. The scripted No comes back for the first, and infoBox sets the
  // information icon and caption.
  ASSERT_EQ(scripted.messages().size(), 2u);
  EXPECT_EQ(scripted.messages()[0].defaultButton, MsgAnswer::No);
  EXPECT_EQ(scripted.messages()[1].icon, MsgIcon::Information);
  EXPECT_EQ(scripted.messages()[1].caption, QStringLiteral("Hinweis"));
}

}  // namespace
}  // namespace vz::test
