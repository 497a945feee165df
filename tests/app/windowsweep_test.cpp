#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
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
