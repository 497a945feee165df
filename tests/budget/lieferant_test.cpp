/*
 * Tests the supplier window: the name search, the record lock held during an edit, adding
 * suppliers, deleting the last row, and commands whose writes fail. Each dialog is answered by a
 * runner installed with runner() before the command that opens it. A second DbServer on ETAT3.DBF
 * plays another workstation holding locks.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>

#include "budget/dlgsuchen.h"
#include "budget/dtalieferant.h"
#include "budget/lieferantdialog.h"
#include "budgettest.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/guitest.h"
#include "support/errorbox.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

class Lieferanten : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window = std::make_unique<DtaLieferant>(nullptr);
    m_window->show();
  }
  db::DbServer& server() { return *m_window->server(); }
  QString name() { return server().fieldGet(u"LIEFERER").toString().trimmed(); }
  // The old guard is dropped before the new one is built, so it restores its predecessor first.
  void runner(gui::DialogRunner r) {
    m_runner.reset();
    m_runner = std::make_unique<gui::DialogRunnerGuard>(std::move(r));
  }

  test::SchoolData m_school;
  std::unique_ptr<DtaLieferant> m_window;
  std::unique_ptr<gui::DialogRunnerGuard> m_runner;
};

TEST_F(Lieferanten, SearchMatchesTheStartOfTheNameWithoutRegardToCase) {
  server().goTop();
  const QString first = name();
  // The search starts away from the top, so the test can check that sucheLieferant returns a
  // record number (0 for none) without moving the record.
  server().skip(3);
  const std::uint32_t before = server().recNo();
  const struct {
    const char* text;
    const char* found;  // nullptr: none
  } cases[] = {{"akademie", "Akademie Lehrerfortb"},
               {"  BÜCHERSTUBE ", "Bücherstube Am Markt"},
               {"ademie", nullptr},
               {"Akademie Lehrerfortbx", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case shows one rule: the match ignores case, surrounding blanks are trimmed, the text
    // must match the start of the name, and a text longer than the name finds nothing.
    const std::uint32_t hit = DtaLieferant::sucheLieferant(server(), QString::fromUtf8(c.text));
    EXPECT_EQ(server().recNo(), before);
    if (!c.found) {
      EXPECT_EQ(hit, 0u);
      continue;
    }
    ASSERT_NE(hit, 0u);
    server().goTo(hit);
    EXPECT_EQ(name(), QString::fromUtf8(c.found));
    server().goTo(before);
  }
  // An empty text finds the first supplier; nothing found keeps the record and says so.
  runner([](gui::DialogWindow& d) { return test::runModal(d, [&d] { d.done(1); }); });
  m_window->pshSuchen();
  EXPECT_EQ(name(), first);
  server().goTo(before);
  runner([](gui::DialogWindow& dialog) {
    auto& d = dynamic_cast<DlgSuchen&>(dialog);
    return test::runModal(d, [&d] {
      dynamic_cast<QLineEdit*>(d.control(u"SLESUCHE")->asWidget())->setText("eier");
      d.pshOk();
    });
  });
  m_window->pshSuchen();
  EXPECT_EQ(m_school.texts().last(), "Eintrag nicht gefunden.");
  EXPECT_EQ(server().recNo(), before);
}

TEST_F(Lieferanten, EditHoldsTheLockAndCancelReleasesIt) {
  server().goTop();
  const std::uint32_t recno = server().recNo();
  const QString before = name();
  // Opens the same table a second time, shared, so its locks behave like another workstation's.
  db::DbServer other(m_school.data() + "ETAT3.DBF", db::OpenOptions(db::ShareMode::Shared));
  bool lockedMeanwhile = true;
  runner([&](gui::DialogWindow& d) {
    return test::runModal(d, [&] {
      // Tried while the edit dialog is open: the window must hold the record's lock here.
      lockedMeanwhile = !other.rLock(recno);
      d.done(2);
    });
  });
  m_window->pshEdit();
  EXPECT_TRUE(lockedMeanwhile);
  EXPECT_EQ(name(), before);
  EXPECT_TRUE(other.rLock(recno));
  // Another workstation's lock refuses the edit before the dialog opens.
  runner([](gui::DialogWindow&) {
    ADD_FAILURE() << "the dialog opened";
    return 2;
  });
  m_window->pshEdit();
  EXPECT_EQ(m_school.texts().last(), "Änderung im Moment nicht möglich!");
  other.unlock();
}

TEST_F(Lieferanten, NewSupplierAndDeleteOfTheLastRow) {
  const std::uint32_t count = server().recCount();
  for (int twice = 0; twice < 2; ++twice) {  // the same name twice is accepted
    runner([](gui::DialogWindow& dialog) {
      auto& d = dynamic_cast<DlgNeuLieferant&>(dialog);
      return test::runModal(d, [&d] {
        for (const auto& [field, text] : {std::pair{u"SLEKUERZEL", "ZZZZ"}, std::pair{u"SLELIEFERER", "Zylinder GmbH"}})
          dynamic_cast<QLineEdit*>(d.control(QStringView(field))->asWidget())->setText(QString::fromLatin1(text));
        d.pshOk();
      });
    });
    m_window->pshNeu();
    EXPECT_EQ(name(), "Zylinder GmbH");
  }
  EXPECT_EQ(server().recCount(), count + 2);

  server().goBottom();
  const std::uint32_t last = server().recNo();
  server().skip(-1);
  const std::uint32_t previous = server().recNo();
  server().goTo(last);
  // No keeps the record. After Yes, the window moves to the row before the deleted last one and
  // not to eof.
  m_school.ui.answer(MsgAnswer::No);
  m_window->pshKill();
  EXPECT_EQ(server().recNo(), last);
  m_school.ui.answer(MsgAnswer::Yes);
  m_window->pshKill();
  EXPECT_EQ(m_school.texts().last(), "Soll der Lieferant Zylinder GmbH wirklich gelöscht werden?");
  EXPECT_EQ(server().recNo(), previous);
  EXPECT_FALSE(server().eof());
}

// A new supplier or a change that cannot be written (the error box answered "&Ignorieren") says
// so and leaves ETAT3.DBF as it was.
TEST_F(Lieferanten, NewAndEditThatCannotBeWrittenLeaveTheTableAsItWas) {
  const test::ProgramErrorBox box;
  QFile file(m_school.data() + "ETAT3.DBF");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file's bytes are kept so that each failed command can be checked to leave them unchanged.
  const QByteArray before = file.readAll();
  file.close();
  struct Case {
    void (DtaLieferant::*command)();
    const char* message;
  };
  for (const Case& c : {Case{&DtaLieferant::pshNeu, "Neueintrag im Moment nicht möglich!"},
                        Case{&DtaLieferant::pshEdit, "Änderung im Moment nicht möglich!"}}) {
    SCOPED_TRACE(c.message);
    server().goTop();
    runner([](gui::DialogWindow& d) {
      return test::runModal(d, [&d] {
        dynamic_cast<QLineEdit*>(d.control(u"SLELIEFERER")->asWidget())->setText("Zylinder GmbH");
        d.done(1);
      });
    });
    m_school.ui.clear();
    // Ignore answers the error box. The WritesRefused guard holds only while the command runs.
    m_school.ui.answer(MsgAnswer::Ignore);
    {
      const test::WritesRefused full;
      (m_window.get()->*c.command)();
    }
    EXPECT_EQ(m_school.texts().last(), QString::fromUtf8(c.message));
    // The failed command must also leave no record locks behind.
    EXPECT_TRUE(server().lockList().isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
  }
}

}  // namespace
