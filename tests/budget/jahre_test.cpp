/*
 * Tests the management of accounting years in a school's data folder. The active year's accounts
 * and bookings sit in ETAT1 and ETAT2, inactive years are kept as copies named year_1 and year_2,
 * and JAHR.DBF lists the years. The tests switch, create and delete years and compare record
 * contents, raw bytes and index orders before and after. Failures are provoked by putting folders
 * where files belong, and crashes by killing a child process at each step of a switch or deletion.
 * SwapChild.YearSwitch is that child; it runs only when the parent sets its environment.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "budget/budgetyears.h"
#include "budget/dlgkilljahr.h"
#include "budget/rechnungsjahr.h"
#include "controls/dlgprogress.h"
#include "platform/base/pathresolver.h"
#include "budgettest.h"
#include "support/swapkill.h"
#include "platform/gui/controls.h"
#include "platform/gui/guitest.h"

using namespace vz;

namespace {

// Every record that is not deleted, as its field values in one line each.
QStringList records(const QString& file) {
  // Opened shared, so the window or another handle may hold the same table.
  db::DbServer s(file, db::OpenOptions(db::ShareMode::Shared));
  EXPECT_TRUE(s.used()) << file.toStdString();
  s.setDeletedHidden(true);
  QStringList out;
  // Rows come in physical record order; fields are joined with '|' so whole tables compare as
  // string lists.
  for (s.goTop(); !s.eof(); s.skip()) {
    QStringList fields;
    for (int i = 1; i <= s.fCount(); ++i) fields << s.fieldGet(i).display();
    out << fields.join(u'|');
  }
  return out;
}

// Walks every order of the table's index: each must visit all records.
void expectIndexesMatch(const QString& table, const QString& index) {
  // Deleted records stay visible here, so each index order must visit exactly recCount records. An
  // order that misses or repeats a record fails the count.
  db::DbServer s(table, db::OpenOptions(db::ShareMode::Shared));
  ASSERT_TRUE(s.setIndex(index));
  s.setDeletedHidden(false);
  for (int order = 1; order <= s.orderCount(); ++order) {
    // Orders are numbered from one up to orderCount.
    s.setOrder(Value(order));
    std::uint32_t n = 0;
    for (s.goTop(); !s.eof(); s.skip()) ++n;
    EXPECT_EQ(n, s.recCount()) << table.toStdString() << " order " << order;
  }
}

class Jahre : public ::testing::Test {
 protected:
  // The folder path ends with a separator, because file names are appended to it directly.
  QString dir() const { return m_school.data(); }
  QString file(const char* name) const { return dir() + QString::fromLatin1(name); }
  QByteArray bytes(const char* name) const { return test::readFile(file(name)); }

  test::SchoolData m_school;
  // The child test waits until a file appears in this folder before going on.
  QTemporaryDir m_go;  // the signal for a stopped child to go on
};

TEST_F(Jahre, RoundTripKeepsEveryBookingAndAccount) {
  // The test data starts with 2025 active and 2024 as the only inactive year.
  ASSERT_EQ(getRechnungsJahr(), "2025");
  EXPECT_EQ(jahre::inaktiveJahre(dir()), QStringList{"2024"});
  const QStringList accounts2025 = records(file("ETAT1.DBF")), bookings2025 = records(file("ETAT2.DBF"));
  const QStringList accounts2024 = records(file("2024_1.DBF")), bookings2024 = records(file("2024_2.DBF"));
  // More than 100 bookings, and different in each year, so a swap that went wrong cannot go
  // unnoticed.
  ASSERT_GT(bookings2025.size(), 100);
  ASSERT_NE(bookings2024, bookings2025);

  QString why;
  ASSERT_TRUE(jahre::jahrWechseln(dir(), "2025", "2024", &why)) << why.toStdString();
  EXPECT_EQ(getRechnungsJahr(), "2024");
  EXPECT_EQ(records(file("ETAT1.DBF")), accounts2024);
  EXPECT_EQ(records(file("ETAT2.DBF")), bookings2024);
  // The old active year's bookings are kept as the 2025 copy.
  EXPECT_EQ(records(file("2025_2.DBF")), bookings2025);
  // Both index files must match the swapped tables, not the tables they were built for.
  expectIndexesMatch(file("ETAT2.DBF"), file("ETAT2.CDX"));
  expectIndexesMatch(file("ETAT1.DBF"), file("ETAT1.CDX"));

  ASSERT_TRUE(jahre::jahrWechseln(dir(), "2024", "2025", &why)) << why.toStdString();
  EXPECT_EQ(getRechnungsJahr(), "2025");
  EXPECT_EQ(records(file("ETAT1.DBF")), accounts2025);
  EXPECT_EQ(records(file("ETAT2.DBF")), bookings2025);
  EXPECT_EQ(records(file("2024_1.DBF")), accounts2024);
  EXPECT_EQ(records(file("2024_2.DBF")), bookings2024);
  expectIndexesMatch(file("ETAT2.DBF"), file("ETAT2.CDX"));
  // No hidden leftovers remain in the folder after two switches.
  EXPECT_EQ(test::hiddenEntries(dir()), QStringList());
}

TEST_F(Jahre, FailedSwitchLeavesTheActiveYear) {
  // Raw bytes are kept so that a rollback can be checked down to the byte, not just by record.
  const QByteArray etat1 = bytes("ETAT1.DBF"), etat2 = bytes("ETAT2.DBF"), cdx2 = bytes("ETAT2.CDX");
  const QByteArray jahr = bytes("JAHR.DBF"), copy2025 = bytes("2025_2.DBF");
  const auto unchanged = [&] {
    EXPECT_EQ(getRechnungsJahr(), "2025");
    EXPECT_EQ(bytes("ETAT1.DBF"), etat1);
    EXPECT_EQ(bytes("ETAT2.DBF"), etat2);
    EXPECT_EQ(bytes("ETAT2.CDX"), cdx2);
    EXPECT_EQ(bytes("JAHR.DBF"), jahr);
    EXPECT_EQ(bytes("2025_2.DBF"), copy2025);
    EXPECT_EQ(test::hiddenEntries(dir()), QStringList());
  };
  QString why;
  {  // The chosen year's bookings copy cannot be read: a folder stands where the file should be.
    // A folder under the copy's name makes reading it fail; the real file is parked and put back
    // afterwards.
    ASSERT_TRUE(QFile::rename(file("2024_2.DBF"), file("2024_2.keep")));
    ASSERT_TRUE(QDir().mkdir(file("2024_2.DBF")));
    EXPECT_FALSE(jahre::jahrWechseln(dir(), "2025", "2024", &why));
    EXPECT_TRUE(why.contains("2024_2")) << why.toStdString();
    unchanged();
    ASSERT_TRUE(QDir().rmdir(file("2024_2.DBF")));
    ASSERT_TRUE(QFile::rename(file("2024_2.keep"), file("2024_2.DBF")));
  }
  {  // Copies of 2023 without a record in "Jahr.dbf": the tables are already in place when the
     // year table refuses, and everything goes back.
    ASSERT_TRUE(QFile::copy(file("2024_1.DBF"), file("2023_1.DBF")));
    // The 2023 copies exist but JAHR.DBF has no record for 2023. The switch fails late and must
    // still leave every byte as it was.
    ASSERT_TRUE(QFile::copy(file("2024_2.DBF"), file("2023_2.DBF")));
    EXPECT_FALSE(jahre::jahrWechseln(dir(), "2025", "2023", &why));
    EXPECT_TRUE(why.contains("2023")) << why.toStdString();
    unchanged();
  }
}

TEST_F(Jahre, NewYearCarriesTheKeysWithoutAmounts) {
  const QByteArray copy2025 = bytes("2025_1.DBF");
  db::DbServer jahr(file("JAHR.DBF"), db::OpenOptions(db::ShareMode::Exclusive));
  ASSERT_TRUE(jahr.setIndex(file("JAHR.CDX")));
  // The next year after the last one listed is 2026.
  const QString year = jahre::naechstesJahr(jahr);
  ASSERT_EQ(year, "2026");
  QString why;
  // The accounts come over in the bulk copy with its progress dialog.
  struct Shown : QObject {
    QStringList captions;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show)
        if (auto* p = qobject_cast<DlgProgress*>(o)) captions << p->caption();
      // Returning false lets each event continue to its widget.
      return false;
    }
  } shown;
  qApp->installEventFilter(&shown);
  ASSERT_TRUE(jahre::jahrAnlegen(jahr, dir(), year, &why)) << why.toStdString();
  qApp->removeEventFilter(&shown);
  // Only one progress dialog appears, the one for reading the data.
  EXPECT_EQ(shown.captions, QStringList{"Lese Daten ein..."});
  // The year table is closed so that the copies can be opened for checking.
  jahr.close();
  EXPECT_EQ(jahre::inaktiveJahre(dir()), (QStringList{"2024", "2026"}));
  EXPECT_EQ(getRechnungsJahr(), "2025");
  db::DbServer live(file("ETAT1.DBF")), copy(dir() + "2026_1.dbf");
  live.setDeletedHidden(true);
  copy.setDeletedHidden(true);
  std::uint32_t n = 0;
  // Walks the live accounts and the new copy side by side; the copy must not end before the live
  // table.
  for (live.goTop(), copy.goTop(); !live.eof(); live.skip(), copy.skip(), ++n) {
    ASSERT_FALSE(copy.eof());
    EXPECT_EQ(copy.fieldGet(u"KONTO"), live.fieldGet(u"KONTO"));
    // Every amount in the copy is zero and the last-booking date is blank, while the keys are the
    // same.
    for (const char16_t* f : {u"V_BETR", u"B_BETR", u"R_BETR"}) EXPECT_EQ(copy.fieldGet(QStringView(f)).toNumber(), 0);
    EXPECT_TRUE(copy.fieldGet(u"L_BUCH").toString().trimmed().isEmpty());
  }
  EXPECT_GT(n, 10u);
  db::DbServer bookings(dir() + "2026_2.dbf");
  EXPECT_EQ(bookings.recCount(), 0u);
  // The new year's bookings start empty, with the same fields as the active bookings table.
  EXPECT_EQ(bookings.dbStruct(), db::DbServer(file("ETAT2.DBF")).dbStruct());
  // The copies another program wrote as "2025_1.DBF" now share the new year's spelling.
  EXPECT_EQ(QDir(dir()).entryList({"20??_?.*"}, QDir::Files, QDir::Name),
            QStringList({"2024_1.dbf", "2024_2.dbf", "2025_1.dbf", "2025_2.dbf", "2026_1.dbf", "2026_2.dbf"}));
  // The 2025 copy is renamed to lower case with its content unchanged.
  EXPECT_EQ(test::readFile(dir() + "2025_1.dbf"), copy2025);
}

TEST_F(Jahre, DeleteRefusesTheActiveYearAndOtherTexts) {
  QString why;
  // Refused are the active year, a two-digit year, a letter O in place of a zero, an empty text
  // and five digits. Both years' copies survive each refusal.
  for (const char* bad : {"2025", "24", "2O24", "", "20245"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(jahre::jahrLoeschen(dir(), QString::fromLatin1(bad), &why));
    EXPECT_TRUE(QFileInfo::exists(file("2024_1.DBF")));
    EXPECT_TRUE(QFileInfo::exists(file("2025_1.DBF")));
  }
  {  // A copy that cannot go (a folder stands in its place) leaves the year whole.
    const QByteArray copy = bytes("2024_2.DBF");
    ASSERT_TRUE(QFile::rename(file("2024_2.DBF"), file("2024_2.keep")));
    ASSERT_TRUE(QDir().mkdir(file("2024_2.DBF")));
    // The error names the copy that could not be removed, and the year's other copy stays in
    // place.
    EXPECT_FALSE(jahre::jahrLoeschen(dir(), "2024", &why));
    EXPECT_TRUE(why.contains("2024_2")) << why.toStdString();
    EXPECT_TRUE(QFileInfo(file("2024_1.DBF")).isFile());
    EXPECT_EQ(jahre::inaktiveJahre(dir()), QStringList{"2024"});
    ASSERT_TRUE(QDir().rmdir(file("2024_2.DBF")));
    ASSERT_TRUE(QFile::rename(file("2024_2.keep"), file("2024_2.DBF")));
    EXPECT_EQ(bytes("2024_2.DBF"), copy);
  }
  // A leading blank is accepted, and both copies of 2024 are removed.
  ASSERT_TRUE(jahre::jahrLoeschen(dir(), " 2024", &why)) << why.toStdString();
  EXPECT_FALSE(QFileInfo::exists(file("2024_1.DBF")));
  EXPECT_FALSE(QFileInfo::exists(file("2024_2.DBF")));
  EXPECT_TRUE(jahre::inaktiveJahre(dir()).isEmpty());
  EXPECT_EQ(getRechnungsJahr(), "2025");
}

// Creating and switching wait for the other workstations; deleting an inactive year does not.
TEST_F(Jahre, CommandsRefuseWhileWindowsAreOpenOrOthersLoggedOn) {
  // Both tables are compared byte by byte once every refused command has run.
  const QByteArray etat2 = bytes("ETAT2.DBF"), jahr = bytes("JAHR.DBF");
  struct Case {
    int windows, users;
    const char* text;
  } cases[] = {
      {1, 1, "Bitte schließen Sie zuerst alle Etat-, Buchungs- und Journalfenster."},
      {0, 2, "Es sind noch andere Anwender aktiv."},
  };
  using Command = void (*)(QWidget*, const JahrUmgebung&);
  // Create, switch and delete are each tried under each refusal case.
  const std::pair<const char*, Command> commands[] = {
      {"Rechnungsjahr erstellen", jahrNeu}, {"Rechnungsjahr wählen", jahrWahl}, {"Rechnungsjahr löschen", jahrKill}};
  for (const Case& c : cases)
    for (const auto& [action, command] : commands) {
      SCOPED_TRACE(action);
      // Deleting is not refused because of other users, so that combination is skipped here and
      // tested below.
      if (c.users > 1 && command == jahrKill) continue;
      m_school.ui.clear();
      JahrUmgebung u;
      u.userCount = [&c] { return c.users; };
      u.openWindows = [&c] { return c.windows; };
      // No dialog may open: a runner that fails the test if one does.
      const gui::DialogRunnerGuard runner([](gui::DialogWindow&) {
        ADD_FAILURE() << "a dialog opened";
        return 2;
      });
      command(nullptr, u);
      const auto messages = m_school.ui.messages();
      ASSERT_EQ(messages.size(), 1u);
      // The message starts with the reason and ends with the refused action.
      EXPECT_TRUE(messages[0].text.startsWith(QString::fromUtf8(c.text)));
      EXPECT_TRUE(messages[0].text.endsWith(QString::fromUtf8(action) + " im Moment nicht möglich!"));
    }
  EXPECT_EQ(bytes("ETAT2.DBF"), etat2);
  EXPECT_EQ(bytes("JAHR.DBF"), jahr);

  // Two workstations logged on: the delete still runs.
  m_school.ui.clear();
  JahrUmgebung u;
  u.userCount = [] { return 2; };
  u.openWindows = [] { return 0; };
  // Selects the first listed year, 2024, and confirms.
  const gui::DialogRunnerGuard runner([](gui::DialogWindow& dialog) {
    auto& d = dynamic_cast<DlgKillJahr&>(dialog);
    return test::runModal(d, [&d] {
      d.control<gui::ListBox>(u"LBJAHR")->selectItem(0);
      d.pshOk();
    });
  });
  // Yes answers the question "tatsächlich löschen?".
  m_school.ui.answer(MsgAnswer::Yes);
  jahrKill(nullptr, u);
  EXPECT_EQ(m_school.texts(),
            QStringList({"Rechnungsjahr 2024 tatsächlich löschen?", "Das Rechnungsjahr 2024 wurde gelöscht!"}));
  EXPECT_FALSE(QFileInfo::exists(file("2024_1.DBF")));
  EXPECT_TRUE(jahre::inaktiveJahre(dir()).isEmpty());
}

TEST_F(Jahre, NewYearNeedsItsTable) {
  JahrUmgebung u;
  u.userCount = [] { return 1; };
  u.openWindows = [] { return 0; };
  // A folder in place of JAHR.DBF makes the year table fail to open; creating a year then gives a
  // message and makes no copy.
  ASSERT_TRUE(QFile::rename(file("JAHR.DBF"), file("JAHR.keep")));
  ASSERT_TRUE(QDir().mkdir(file("JAHR.DBF")));
  jahrNeu(nullptr, u);
  EXPECT_EQ(m_school.texts(), QStringList{"Zugang zu Rechnungsjahr nicht möglich!"});
  EXPECT_FALSE(QFileInfo::exists(dir() + "2026_1.dbf"));
}

TEST_F(Jahre, SwitchThroughTheListAndBack) {
  JahrUmgebung u;
  u.userCount = [] { return 1; };
  u.openWindows = [] { return 0; };
  int menus = 0;
  // Counts how often the menu is rebuilt; a successful switch rebuilds it once.
  u.putMenu = [&menus] { ++menus; };
  {  // Cancel keeps the year.
    // Ending the dialog with 2 is treated as Cancel, and the year stays 2025.
    const gui::DialogRunnerGuard runner([](gui::DialogWindow& d) { return test::runModal(d, [&d] { d.done(2); }); });
    jahrWahl(nullptr, u);
    EXPECT_EQ(m_school.texts().last(), "Das aktuelle Rechnungsjahr 2025 wurde beibehalten!");
  }
  {  // The arrow keys only move; a click takes the year.
    const gui::DialogRunnerGuard runner([](gui::DialogWindow& dialog) {
      auto& d = dynamic_cast<DlgKillJahr&>(dialog);
      return test::runModal(d, [&d] {
        EXPECT_EQ(d.windowTitle(), "Rechnungsjahr wählen");
        auto* list = d.control<gui::ListBox>(u"LBJAHR");
        ASSERT_EQ(list->itemCount(), 1);
        list->setFocus();
        // The arrow key only moves the selection, so the dialog stays open until the click.
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
      });
    });
    jahrWahl(nullptr, u);
  }
  EXPECT_EQ(m_school.texts().last(), "Das Rechnungsjahr 2024 wurde aktiviert!");
  EXPECT_EQ(getRechnungsJahr(), "2024");
  EXPECT_EQ(menus, 1);
  {
    const gui::DialogRunnerGuard runner([](gui::DialogWindow& dialog) {
      auto& d = dynamic_cast<DlgKillJahr&>(dialog);
      return test::runModal(d, [&d] {
        // Switching back works through OK as well.
        d.control<gui::ListBox>(u"LBJAHR")->selectItem(0);
        d.pshOk();
      });
    });
    jahrWahl(nullptr, u);
  }
  EXPECT_EQ(getRechnungsJahr(), "2025");
}

}  // namespace

// Runs only as a child process started with VZ_SWAP_DIR. The step at which it stops comes from its
// environment.
TEST(SwapChild, YearSwitch) {
  const QString dir = qEnvironmentVariable("VZ_SWAP_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs as the child of the year tests cut off at any step";
  // Here the child stops at the step its environment names, or waits to go on.
  test::stopAtTheStepOfTheEnvironment();
  QString why;
  // VZ_SWAP_JOB "delete" deletes 2024; anything else switches from 2025 to 2024.
  const bool done = qEnvironmentVariable("VZ_SWAP_JOB") == "delete" ? jahre::jahrLoeschen(dir, "2024", &why)
                                                                    : jahre::jahrWechseln(dir, "2025", "2024", &why);
  EXPECT_TRUE(done) << why.toStdString();  // reached only when the step lies beyond the job
}

TEST_F(Jahre, ASwitchCutOffAtAnyStepIsFinishedOrUndoneAtTheNextStart) {
  // The two bookings lists are kept so that the check can tell which year ended up in ETAT2.
  const QStringList bookings2025 = records(file("ETAT2.DBF")), bookings2024 = records(file("2024_2.DBF"));
  // The check gets whether the switch took place, and the state found must match that result.
  test::killAtEveryStep(
      dir(),
      [&] {
        QString why;
        return jahre::jahrWechseln(dir(), "2025", "2024", &why);
      },
      "SwapChild.YearSwitch", {{"VZ_SWAP_DIR", dir()}},
      [&](bool switched) {
        // Either the switch is finished or it is undone; the year, the bookings and the index must
        // all agree.
        EXPECT_EQ(getRechnungsJahr(), switched ? "2024" : "2025");
        EXPECT_EQ(records(file("ETAT2.DBF")), switched ? bookings2024 : bookings2025);
        expectIndexesMatch(file("ETAT2.DBF"), file("ETAT2.CDX"));
      });
}

TEST_F(Jahre, ADeletionCutOffAtAnyStepLeavesTheYearWholeOrGone) {
  // After a cut-off deletion, 2024 is either still listed with both copies or gone with both.
  test::killAtEveryStep(
      dir(),
      [&] {
        QString why;
        return jahre::jahrLoeschen(dir(), "2024", &why);
      },
      "SwapChild.YearSwitch", {{"VZ_SWAP_DIR", dir()}, {"VZ_SWAP_JOB", "delete"}},
      [&](bool deleted) {
        EXPECT_EQ(jahre::inaktiveJahre(dir()), deleted ? QStringList() : QStringList{"2024"});
        EXPECT_EQ(QFileInfo::exists(file("2024_1.DBF")), !deleted);
        EXPECT_EQ(QFileInfo::exists(file("2024_2.DBF")), !deleted);
      });
}

// Two deletions at once (a child stopped inside its deletion, this process beside it): the
// second is refused while the first holds "Jahr.dbf", and afterwards the years listed and their
// copies agree.
TEST_F(Jahre, TwoDeletionsAtOnceEndInOneConsistentSet) {
  {
    // 2026 is created inside this scope, so the exclusive lock on JAHR.DBF is released before the
    // child starts.
    db::DbServer jahr(file("JAHR.DBF"), db::OpenOptions(db::ShareMode::Exclusive));
    ASSERT_TRUE(jahr.used());
    ASSERT_TRUE(jahr.setIndex(file("JAHR.CDX")));
    QString why;
    ASSERT_TRUE(jahre::jahrAnlegen(jahr, dir(), "2026", &why)) << why.toStdString();
  }
  ASSERT_EQ(jahre::inaktiveJahre(dir()), QStringList({"2024", "2026"}));
  const QString go = m_go.path() + "/weiter";
  // The child stops at step 0 of its deletion and waits for the resume file to appear.
  auto child = test::startChildTest(
      "SwapChild.YearSwitch",
      {{"VZ_SWAP_DIR", dir()}, {"VZ_SWAP_JOB", "delete"}, {"VZ_SWAP_STEP", "0"}, {"VZ_SWAP_RESUME", go}});
  ASSERT_TRUE(test::waitForOutput(*child, "stopped"));
  QString why;
  // While the child holds the year table, this deletion is refused as in use.
  EXPECT_FALSE(jahre::jahrLoeschen(dir(), "2026", &why));
  EXPECT_TRUE(why.contains("benutzt")) << why.toStdString();
  // Creating the resume file lets the child finish; it has up to two minutes.
  test::writeFile(go, "");
  ASSERT_TRUE(child->waitForFinished(120000));
  EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();

  // No unfinished swap remains to be recovered, and only 2026 is left with both its copies.
  EXPECT_FALSE(recoverSwap(dir()).found);
  EXPECT_EQ(jahre::inaktiveJahre(dir()), QStringList({"2026"}));
  for (const char* year : {"2024", "2026"})
    for (const char* n : {"_1.DBF", "_2.DBF"})
      EXPECT_EQ(pathExists(dir() + year + n), QString(year) == "2026") << year << n;
  EXPECT_EQ(test::hiddenEntries(dir()), QStringList());
}
