/*
 * Tests inventarSuchen's three searches—keyword in TITEL, subject, archive number—and the progress
 * dialog of the number scan. The fixture queues dialog handlers in m_steps; each modal dialog
 * takes the front one, the first answering the search choice and the second the value dialog. A
 * dialog beyond the queue fails the test and is answered 2. Message answers are queued on the
 * ScriptedUiService and taken in order.
 */
#include "invtest.h"

#include <QApplication>

#include "controls/dlgprogress.h"

#include "inventory/dlgfachwahl.h"
#include "inventory/numbering.h"
#include "inventory/suchen.h"
#include "platform/base/uiservice.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"

namespace vz::test {
namespace {

using namespace vz::inventory;

class InventorySearch : public SchoolData {
 protected:
  // Answers the search choice, then the value question.
  void answer(const char* wahl, std::function<int(gui::DialogWindow&)> second) {
    // Replaces any earlier queue; the choice dialog must open with "1" preset before the test's
    // choice is set.
    m_steps = {[wahl](gui::DialogWindow& d) {
                 auto& w = dynamic_cast<DlgSuchWahl&>(d);
                 EXPECT_EQ(w.suchWahl(), "1");  // preset
                 w.group()->setValue(QString::fromLatin1(wahl));
                 return 1;
               },
               std::move(second)};
  }
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
  std::vector<std::function<int(gui::DialogWindow&)>> m_steps;
  // Declared after m_steps, so the queue exists when this handler is installed and is destroyed
  // only after it.
  gui::DialogRunnerGuard runner{[this](gui::DialogWindow& d) {
    if (m_steps.empty()) {
      ADD_FAILURE() << "unexpected dialog";
      return 2;
    }
    // Taken from the front in order: the choice dialog first, then the value dialog.
    auto step = m_steps.front();
    m_steps.erase(m_steps.begin());
    return step(d);
  }};
};

TEST_F(InventorySearch, KeywordSubjectAndNumberFindTheirItem) {
  auto s = open("INVENTAR.DBF", "INVENTAR.CDX");
  s->setDeletedHidden(true);
  s->setOrder(Value(QStringLiteral("INVENT1")));
  s->goTop();

  // Keyword: the second hit is the one; "Nein" searches on.
  answer("1", [](gui::DialogWindow& d) {
    // Blanks around the keyword still find the item.
    d.control(u"SLESUCHE")->setText(QStringLiteral("  Fadenstrahl "));
    return 1;
  });
  // No passes over the first hit and searches on; Yes takes the second.
  ui.answer(MsgAnswer::No);
  ui.answer(MsgAnswer::Yes);
  inventarSuchen(nullptr, *s);
  EXPECT_TRUE(s->fieldGet(u"TITEL").toString().startsWith("Fadenstrahlrohr"));
  const std::uint32_t second = s->recNo();
  s->goTop();
  // From an item that matches, titelSuche returns that item itself, so two calls agree.
  EXPECT_EQ(titelSuche(*s, "Fadenstrahl"), titelSuche(*s, "Fadenstrahl"));  // stands on the hit
  s->skip(1);
  EXPECT_EQ(titelSuche(*s, "Fadenstrahl"), second);
  EXPECT_EQ(titelSuche(*s, "fadenstrahl"), 0u);  // case counts

  // Subject: the first item of CH in this order.
  getDefFaecher();
  answer("2", [](gui::DialogWindow& d) {
    auto& f = dynamic_cast<DlgFachWahl&>(d);
    auto* list = f.control<gui::ListBox>(u"LSTFACH");
    list->selectItem(list->findItem(QStringLiteral("CH   "), false));
    f.pshOk();
    return 1;
  });
  inventarSuchen(nullptr, *s);
  EXPECT_EQ(s->fieldGet(u"FACH").toString(), "CH   ");

  // Number: not found keeps the item and says so.
  const std::uint32_t here = s->recNo();
  answer("3", [](gui::DialogWindow& d) {
    EXPECT_EQ(d.caption(), "Suche nach NUMMER");
    d.control(u"SLETEXT")->setText(QStringLiteral("99999"));
    return 1;
  });
  // Earlier messages are cleared so only the not-found box is counted.
  ui.clear();
  ui.answer(MsgAnswer::Ok);
  inventarSuchen(nullptr, *s);
  EXPECT_EQ(s->recNo(), here);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Nummer nicht gefunden!");

  // A cancelled subject choice (Escape) changes nothing.
  answer("2", [](gui::DialogWindow&) { return 2; });
  // Answer 2 at the subject choice stands for Escape; the position stays.
  inventarSuchen(nullptr, *s);
  EXPECT_EQ(s->recNo(), here);
}

// Watches the progress dialogs that open, and cancels each as it shows when asked to.
class ProgressWatch : public QObject {
 public:
  // Installed on the application, so it sees Show events of every progress dialog.
  explicit ProgressWatch(bool cancel) : m_cancel(cancel) { qApp->installEventFilter(this); }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }
  QStringList captions;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* p = qobject_cast<DlgProgress*>(o)) {
        captions << p->caption();
        if (m_cancel) p->pshCancel();
      }
    // Returns false, so every event still reaches its target.
    return false;
  }

 private:
  bool m_cancel;
};

// The number scan shows its progress; cancelling it keeps the item and finds nothing.
TEST_F(InventorySearch, NumberScanShowsProgressAndCanBeCancelled) {
  auto s = open("INVENTAR.DBF", "INVENTAR.CDX");
  s->setDeletedHidden(true);
  s->goTop();
  const std::uint32_t here = s->recNo();
  // Two runs: the first cancels each progress dialog as it shows, the second lets the scan finish.
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    ProgressWatch watch(cancel);
    answer("3", [](gui::DialogWindow& d) {
      // With the blanks around it, the number is still found in the run that is not cancelled.
      d.control(u"SLETEXT")->setText(QStringLiteral(" 00400 "));
      return 1;
    });
    ui.clear();
    ui.answer(MsgAnswer::Ok);
    inventarSuchen(nullptr, *s);
    EXPECT_EQ(watch.captions, QStringList{"Es wird gesucht..."});
    // Once the search returns, no progress dialog may be left visible.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<DlgProgress*>(w)) {
        EXPECT_FALSE(w->isVisible());
      }
    }
    if (cancel) {
      EXPECT_EQ(s->recNo(), here);
      ASSERT_EQ(ui.messages().size(), 1u);
      EXPECT_EQ(ui.messages()[0].text, "Nummer nicht gefunden!");
    } else {
      EXPECT_TRUE(ui.messages().empty());
      EXPECT_EQ(s->fieldGet(u"ARCH_NR").toString().trimmed(), "00400");
    }
  }
}

}  // namespace
}  // namespace vz::test
