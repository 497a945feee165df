/*
 * Tests how names reach code. invokeByName and hasMethod find Q_INVOKABLE methods by name in any
 * case, searching the most derived class first and converting arguments. Signals and Qt's own
 * slots are refused. A dialog button calls the method named like the button, or else buttonClick.
 * A tab page built from a registered window class handles its own buttons and passes the others up
 * to its dialog. WindowClasses creates windows by name in any case, with the given owner as
 * parent.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "guitest.h"
#include "platform/gui/controls.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/tabcontrol.h"

namespace vz::test {
namespace {

using gui::ControlEvent;

class Base : public QObject {
  Q_OBJECT
 public:
  QStringList calls;
  Q_INVOKABLE void pshOk() { calls << "Base::pshOk"; }
  Q_INVOKABLE void pshNeu() { calls << "Base::pshNeu"; }
  Q_INVOKABLE int setze(int n, const QString& s) {
    calls << QStringLiteral("setze %1 %2").arg(n).arg(s);
    return n;
  }
};

class Derived : public Base {
  Q_OBJECT
 public:
  // Differs from Base::pshOk only in case, so a lookup of "pshok" reaches this one first.
  Q_INVOKABLE void PSHOK() { calls << "Derived::PSHOK"; }
};

TEST(Dispatch, FindsMethodsInAnyCaseAndTheSubclassFirst) {
  Derived d;
  EXPECT_TRUE(gui::invokeByName(&d, u"pshok"));
  EXPECT_TRUE(gui::invokeByName(&d, u"PSHNEU"));
  EXPECT_TRUE(gui::invokeByName(&d, u"Setze", {5, QStringLiteral("x")}));
  // The string "7" is converted to setze's int parameter.
  EXPECT_TRUE(gui::invokeByName(&d, u"setze", {QStringLiteral("7"), QStringLiteral("y")}));  // converted
  // setze needs two arguments, so a call with none matches nothing.
  EXPECT_FALSE(gui::invokeByName(&d, u"setze"));                                             // wrong count
  EXPECT_FALSE(gui::invokeByName(&d, u"pshKill"));
  EXPECT_FALSE(gui::invokeByName(&d, u"destroyed"));    // signals are no commands
  EXPECT_FALSE(gui::invokeByName(&d, u"deleteLater"));  // nor Qt's own slots
  EXPECT_EQ(d.calls, QStringList({"Derived::PSHOK", "Base::pshNeu", "setze 5 x", "setze 7 y"}));
  EXPECT_FALSE(gui::hasMethod(&d, u"pshKill"));
  EXPECT_TRUE(gui::hasMethod(&d, u"PshNeu"));
}

class ButtonDialog : public gui::DialogWindow {
  Q_OBJECT
 public:
  ButtonDialog() : DialogWindow(nullptr, u"testKopierziel") {}
  Q_INVOKABLE void pshOk() { calls << "pshOk"; }
  // Receives clicks of buttons that have no method of their own name, such as PSHALLE.
  void buttonClick(const ControlEvent& e) override { calls << "buttonClick " + e.name(); }
  QStringList calls;
};

TEST(Dispatch, AButtonCallsTheMethodOfItsNameElseButtonClick) {
  ButtonDialog d;
  qobject_cast<QPushButton*>(d.control(u"PSHOK")->asWidget())->click();
  qobject_cast<QPushButton*>(d.control(u"PSHALLE")->asWidget())->click();
  EXPECT_EQ(d.calls, QStringList({"pshOk", "buttonClick PSHALLE"}));
}

class PageWindow : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit PageWindow(QWidget* owner) : FormWindow(owner, u"testPage") {}
  Q_INVOKABLE void pshSuchen() { calls << "page pshSuchen"; }
  QStringList calls;
};

class TabDialog : public gui::DialogWindow {
  Q_OBJECT
 public:
  TabDialog() : DialogWindow(nullptr, u"testTabs") {
    tabs = control<gui::TabControl>(u"TABCONTROL1");
    tabs->appendTab(QStringLiteral("TESTPAGE"), QStringLiteral("&Pfade"));
    tabs->appendTab(QStringLiteral("LEER"), QStringLiteral("&Leer"));
  }
  Q_INVOKABLE void pshOk() { calls << "dialog pshOk"; }
  // Logs the tab being left before the newly selected one.
  void tabSelectionChanging(const ControlEvent& e) override { calls << "leaving " + e.item; }
  void tabSelect(const ControlEvent& e) override {
    calls << "selected " + e.item;
    // Pages are made by their tab's name the first time they show.
    const int i = tabs->tabIndex(e.item);
    if (tabs->hasStandInPage(i))
      if (QWidget* page = gui::WindowClasses::create(e.item, this)) tabs->setPage(i, page);
  }
  gui::TabControl* tabs;
  QStringList calls;
};

TEST(Dispatch, APageCallsItsOwnMethodsAndPassesTheRestToItsWindow) {
  // Registered as TestPage but found through the tab name TESTPAGE.
  gui::WindowClasses::add<PageWindow>(QStringLiteral("TestPage"));
  TabDialog d;
  d.tabs->selectTab(u"testpage");
  d.show();
  auto* page = qobject_cast<PageWindow*>(d.tabs->page(u"TESTPAGE"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->frame(), nullptr);  // a page, not an MDI child
  EXPECT_EQ(d.tabs->selectedTab(), QStringLiteral("TESTPAGE"));
  qobject_cast<QPushButton*>(page->control(u"PSHSUCHEN")->asWidget())->click();
  // The page has no pshOk, so this click reaches the dialog's pshOk.
  qobject_cast<QPushButton*>(page->control(u"PSHOK")->asWidget())->click();
  EXPECT_EQ(page->calls, QStringList({"page pshSuchen"}));
  d.tabs->selectTab(u"LEER");
  d.tabs->selectTab(u"TestPage");
  EXPECT_EQ(d.tabs->page(u"TESTPAGE"), page);  // made once
  // The log keeps the order of selections, departures and the dialog's button call.
  EXPECT_EQ(d.calls, QStringList({"selected TESTPAGE", "dialog pshOk", "leaving TESTPAGE", "selected LEER",
                                  "leaving LEER", "selected TESTPAGE"}));
  d.close();
}

TEST(Dispatch, WindowClassesAreCreatedByNameInAnyCase) {
  gui::WindowClasses::add(QStringLiteral("Leerform"), [](QWidget* owner) { return new gui::FormWindow(owner); });
  EXPECT_TRUE(gui::WindowClasses::contains(u"LEERFORM"));
  QWidget owner;
  // The owner becomes the new window's parent widget, and an unknown name gives nullptr.
  QWidget* w = gui::WindowClasses::create(u"leerform", &owner);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->parentWidget(), &owner);
  EXPECT_EQ(gui::WindowClasses::create(u"keine", &owner), nullptr);
}

}  // namespace
}  // namespace vz::test

#include "dispatch_test.moc"
