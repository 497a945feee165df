#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>

#include "app/commands.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/shelltest.h"
#include "inventory/suchen.h"
#include "platform/gui/guitest.h"
#include "printouts/dlginvdruck.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbsettings.h"
#include "platform/gui/commandregistry.h"
#include "platform/gui/control.h"
#include "platform/gui/dialogtemplate.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/shellwindow.h"
#include "support/schoolwindows.h"
#include "support/testsupport.h"

namespace vz {
namespace {

QString helpFolder() { return QStringLiteral(VZ_SOURCE_DIR) + QStringLiteral("/help"); }

QString templateTopic(const char* templateName) {
  QString name = QString::fromUtf8(templateName).toLower();
  if (name.endsWith(QLatin1String("_vo"))) name.chop(3);
  return name;
}

// The help windows on screen, with the page each shows.
QStringList shownHelpPages() {
  QStringList pages;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* viewer = qobject_cast<QTextBrowser*>(w); viewer && viewer->isVisible())
      pages << QFileInfo(viewer->source().toLocalFile()).fileName();
  return pages;
}

void closeHelpWindows() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QTextBrowser*>(w)) w->close();
  QApplication::processEvents();
}

// The first field a user types into: the window's first enabled, visible, writable line edit in
// the order of its template.
QLineEdit* firstField(const gui::Window& window) {
  for (gui::Control* c : window.controls())
    if (auto* e = qobject_cast<QLineEdit*>(c->asWidget()); e && e->isEnabled() && e->isVisible() && !e->isReadOnly())
      return e;
  return nullptr;
}

// The fields a user types into (writable edits, editable combo boxes), in the order Tab visits them.
QList<QWidget*> typingFields(QWidget* dialog) {
  QList<QWidget*> out;
  for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
    if (!dialog->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(dialog) || !(w->focusPolicy() & Qt::TabFocus))
      continue;
    const auto* edit = qobject_cast<QLineEdit*>(w);
    const auto* text = qobject_cast<QPlainTextEdit*>(w);
    const auto* combo = qobject_cast<QComboBox*>(w);
    if ((edit && !edit->isReadOnly() && !qobject_cast<QComboBox*>(w->parentWidget())) ||
        (text && !text->isReadOnly()) || (combo && combo->isEditable()))
      out << w;
  }
  return out;
}

QString nameOf(const QWidget* w) {
  const auto* c = dynamic_cast<const gui::Control*>(w);
  return c ? c->name() : (w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("nichts"));
}

// The button that confirms a dialog: its default button, else the one named as OK buttons are.
QPushButton* confirmButton(const gui::Window& window) {
  QPushButton* named = nullptr;
  for (gui::Control* c : window.controls()) {
    auto* b = qobject_cast<QPushButton*>(c->asWidget());
    if (!b || b->isHidden()) continue;
    if (b->isDefault()) return b;
    if (!named && QStringList({"PSHOK", "OKPB", "PBOK"}).contains(c->name(), Qt::CaseInsensitive)) named = b;
  }
  return named;
}

void press(QWidget* window, Qt::Key key) {
  QWidget* target = QApplication::focusWidget();
  if (!target || (target != window && !window->isAncestorOf(target))) target = window;
  QTest::keyClick(target, key);
  QApplication::processEvents();
}

// The whole program on a copy of a school's data: every window that a template of the program
// builds is opened with its class, and F1, its "Hilfe" button and Enter are pressed, as a user
// would. None of them may end the program, and F1 and "Hilfe" open the window's own German help
// page; no "Hilfe" button is one that Enter presses, and Enter after typing into the first field
// opens no help. Dialogs that a window opens in turn are answered with "Abbrechen"; every box
// takes its default button.
class WindowSweep : public test::SchoolWindows {
 protected:
  void SetUp() override {
    SchoolWindows::SetUp();
    if (HasFatalFailure()) return;
    gui::HelpDisplay::setHelpDirectory(helpFolder());
    registerCommands(gui::commands());
  }
  void TearDown() override {
    closeHelpWindows();
    gui::HelpDisplay::setHelpDirectory({});
  }
};

TEST_F(WindowSweep, EnterHelpAndF1InEveryWindow) {
  const gui::HelpDisplay pages(QString{});
  gui::ShellWindow shell;
  shell.resize(1024, 768);
  shell.show();
  int swept = 0;
  for (const gui::DialogTemplate* t : gui::allTemplates()) {
    const QString name = QString::fromLatin1(t->name);
    SCOPED_TRACE(t->name);
    const gui::WindowFactory create = gui::commands().window(name);
    ASSERT_TRUE(create);
    const QString page = QFileInfo(pages.resolve(templateTopic(t->name)).toLocalFile()).fileName();

    QPointer<QWidget> w = create(&shell);
    gui::Window* window = gui::Window::of(w);
    ASSERT_NE(window, nullptr);
    window->ensurePostInit();
    if (qobject_cast<gui::FormWindow*>(w) && !w->isWindow())
      shell.openWindow(w);
    else
      w->show();
    w->activateWindow();
    QApplication::processEvents();

    closeHelpWindows();
    press(w, Qt::Key_F1);
    EXPECT_EQ(shownHelpPages(), QStringList{page}) << "F1";
    closeHelpWindows();

    for (const gui::ControlTemplate& c : t->controls) {
      if (c.kind != gui::ControlKind::PushButton || !QString::fromUtf8(c.text).contains(QLatin1String("Hilfe")))
        continue;
      auto* button =
          w ? qobject_cast<QAbstractButton*>(window->control(QString::fromLatin1(c.name))->asWidget()) : nullptr;
      if (auto* push = qobject_cast<QPushButton*>(button)) {
        EXPECT_FALSE(push->isDefault()) << c.name;
        EXPECT_FALSE(push->autoDefault()) << c.name;
      }
      if (!button || !button->isEnabled()) continue;
      button->click();
      QApplication::processEvents();
      EXPECT_EQ(shownHelpPages(), QStringList{page}) << c.name;
      closeHelpWindows();
    }

    if (w) {
      if (QLineEdit* field = firstField(*window)) {
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Mikroskop"));
      }
      press(w, Qt::Key_Return);
      EXPECT_EQ(shownHelpPages(), QStringList()) << "Enter";
    }
    if (w) press(w, Qt::Key_Enter);
    closeHelpWindows();
    delete w.data();
    QApplication::processEvents();
    ++swept;
  }
  EXPECT_GT(swept, 60);
}

// Keys typed at once land in a field: a dialog with fields to type into opens with the focus on a
// control the user works in, never on a button. With every field filled, Enter in the last one
// confirms the dialog as its OK button does (where that button is open), and never leads to a help
// button or page.
TEST_F(WindowSweep, DialogsOpenOnAFieldAndEnterInTheLastFieldConfirms) {
  gui::ShellWindow shell;
  shell.resize(1024, 768);
  shell.show();
  int withFields = 0;
  for (const gui::DialogTemplate* t : gui::allTemplates()) {
    SCOPED_TRACE(t->name);
    QPointer<QWidget> w = gui::commands().window(QString::fromLatin1(t->name))(&shell);
    auto* dialog = qobject_cast<gui::DialogWindow*>(w.data());
    if (dialog) dialog->ensurePostInit();
    if (!dialog || !dialog->isWindow() || typingFields(dialog).isEmpty()) {
      delete w.data();
      continue;
    }
    ++withFields;
    dialog->show();
    dialog->activateWindow();
    QApplication::processEvents();
    QWidget* focus = dialog->focusWidget();
    EXPECT_TRUE(focus && dialog->isAncestorOf(focus) && !qobject_cast<QPushButton*>(focus))
        << nameOf(focus).toStdString();

    // Every field typed into in turn; typing may open further fields.
    QList<QWidget*> typed;
    for (int round = 0; round < 40; ++round) {
      QWidget* next = nullptr;
      for (QWidget* f : typingFields(dialog))
        if (!typed.contains(f)) {
          next = f;
          break;
        }
      if (!next) break;
      typed << next;
      next->setFocus();
      QTest::keyClicks(next, QStringLiteral("1234"));
      QApplication::processEvents();
    }
    const QList<QWidget*> fields = typingFields(dialog);
    ASSERT_FALSE(fields.isEmpty());
    QWidget* last = fields.last();
    last->setFocus();
    QPushButton* ok = confirmButton(*dialog);
    const bool canConfirm = ok && ok->isEnabled();
    int confirmed = 0;
    if (ok) QObject::connect(ok, &QAbstractButton::clicked, ok, [&confirmed] { ++confirmed; });
    QTest::keyClick(last, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(shownHelpPages(), QStringList()) << nameOf(last).toStdString();
    if (canConfirm) {
      EXPECT_EQ(confirmed, 1) << nameOf(last).toStdString();
    }
    if (w && dialog->isVisible()) {
      auto* now = qobject_cast<QAbstractButton*>(dialog->focusWidget());
      EXPECT_FALSE(now && now->text().contains(QLatin1String("Hilfe"))) << nameOf(last).toStdString();
    }
    closeHelpWindows();
    delete w.data();
    QApplication::processEvents();
  }
  EXPECT_GT(withFields, 15);
}

// Enter does what the dialog is for: the inventory's search text searches, the chosen printout
// prints; on a button that has the focus it presses that button.
TEST_F(WindowSweep, EnterSearchesAndPrints) {
  const gui::DialogRunnerGuard realLoop{{}};
  inventory::DlgInvSuchen search(nullptr);
  const int searched = test::runModal(search, [&] {
    search.activateWindow();
    QWidget* field = search.control(u"SLESUCHE")->asWidget();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Mikroskop"));
    QTest::keyClick(field, Qt::Key_Return);
  });
  EXPECT_EQ(searched, 1);
  EXPECT_EQ(search.suchString(), QStringLiteral("Mikroskop"));
  EXPECT_EQ(shownHelpPages(), QStringList());

  for (const auto& [focus, key, result] : {std::tuple{"RBD3", Qt::Key_Return, 1}, std::tuple{"RBD3", Qt::Key_Enter, 1},
                                           std::tuple{"PSHCANCEL", Qt::Key_Return, 2}}) {
    SCOPED_TRACE(focus);
    DlgInvDruck print(nullptr);
    const int printed = test::runModal(print, [&, focus = focus, key = key] {
      print.activateWindow();
      auto* w = qobject_cast<QAbstractButton*>(print.control(QString::fromLatin1(focus))->asWidget());
      w->setFocus();
      if (qobject_cast<QRadioButton*>(w)) w->click();  // "Gesamtausdruck"
      QTest::keyClick(w, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    });
    EXPECT_EQ(printed, result);
    if (result == 1) {
      EXPECT_EQ(print.druckwahl(), QStringLiteral("3"));
    }
    EXPECT_EQ(shownHelpPages(), QStringList());
  }
}

}  // namespace
}  // namespace vz
