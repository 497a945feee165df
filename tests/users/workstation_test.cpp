/*
 * Tests the workstation log-on and log-off bookkeeping kept in QXuser.INI. Each test points the
 * globals CINIPFAD and CDATPFAD at fresh settings and data folders inside a temporary directory.
 * It writes VUZIRE.INI and QXuser.INI through setUp, then runs zutritt, anmeldung and abmeldung.
 * Afterwards it reads back the count under Benutzer/UserZahl and each workstation's mark. A
 * scripted UI service records every question and returns the answer set beforehand, and the backup
 * callback only counts its calls, so the tests can see when a backup was offered and taken.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "platform/base/uiservice.h"
#include "users/workstation.h"

using namespace vz;

namespace {

class Workstation : public ::testing::Test {
 protected:
  // GLUPDATERAUS starts false so the log-off questions are asked; one test turns it on to show
  // they are then skipped.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(settings()) && QDir().mkpath(data()));
    axitGlobal();
    setGlobal(Symbol("CINIPFAD"), settings());
    setGlobal(Symbol("CDATPFAD"), data());
    setGlobal(Symbol("GLUPDATERAUS"), false);
  }
  void TearDown() override { axitGlobal(); }

  // Both folder paths end in a slash because file names are appended to them directly; the data
  // folder lies inside the settings folder.
  QString settings() const { return m_dir.path() + "/001/"; }
  QString data() const { return m_dir.path() + "/001/Daten/"; }
  // Each call opens the file anew, so a read sees whatever the code under test wrote since the
  // last call.
  IniFile qxuser() const { return IniFile(data() + "QXuser.INI"); }
  int count() const { return qxuser().getInt("Benutzer", "UserZahl"); }
  QString state(const char* name) const { return qxuser().getString("Benutzer", name); }
  // A null computer leaves Computername unwritten. The backup default "1" is the setting under
  // which abmeldung offers a backup, while "0", "" and "ja" do not.
  void setUp(const char* computer, const char* netz, int userZahl, const char* backup = "1") {
    IniFile v(settings() + "VUZIRE.INI");
    if (computer) v.writeString("Setup", "Computername", computer);
    v.writeString("Setup", "Backup", backup);
    writeNetzIni();
    qxuser().writeString("Netzbetrieb", "Netz", netz).writeInt("Benutzer", "UserZahl", userZahl);
  }

  QTemporaryDir m_dir;
  ScriptedUiService m_ui;
  UiServiceGuard m_guard{&m_ui};
  // Counts calls of the backup callback handed to abmeldung, so a test can tell whether a Yes
  // answer ran the backup.
  int backups = 0;
  std::function<void()> backup = [this] { ++backups; };
};

}  // namespace

// A configured name outside the accepted set ("QX7") or a missing or empty one falls back to QX1;
// lowercase "qx2" is uppercased to QX2.
TEST_F(Workstation, NameFromTheSettings) {
  struct Case {
    const char* configured;
    const char* comp;
  } cases[] = {{"QX4", "QX4"}, {"QX7", "QX1"}, {nullptr, "QX1"}, {"qx2", "QX2"}, {"", "QX1"}};
  for (const Case& c : cases) {
    // The settings file is removed each round so a Computername from the previous case cannot
    // linger when this case writes none.
    QFile::remove(settings() + "VUZIRE.INI");
    setUp(c.configured, "1", 0);
    QString loggedUser;
    zutritt("Anna", [&](const QString& user) { loggedUser = user; });
    EXPECT_EQ(getGlobal(Symbol("COMP")).toString(), c.comp);
    EXPECT_EQ(workstationName(), c.comp);
    EXPECT_EQ(loggedUser, "Anna");
  }
  // workstationName does not take its answer from COMP: with COMP set to QX9 it still gives QX1,
  // the name the last case's empty setting leads to.
  setGlobal(Symbol("COMP"), "QX9");
  EXPECT_EQ(workstationName(), "QX1");
}

// In network mode the log-on raises a count of 4 to 5 and marks QX2. A repeated log-on does not
// raise it again, and the log-off lowers it by one.
TEST_F(Workstation, NetworkModeCountsEachWorkstation) {
  setUp("QX2", "1", 4);
  zutritt("Anna");
  anmeldung();
  EXPECT_EQ(count(), 5);
  EXPECT_EQ(state("QX2"), "ANgemeldet");
  anmeldung();  // left too high by crashed workstations: stays 5
  EXPECT_EQ(count(), 5);
  abmeldung(backup);
  EXPECT_EQ(count(), 4);
  EXPECT_EQ(state("QX2"), "ABgemeldet");
  EXPECT_TRUE(m_ui.messages().empty());  // not the last one: no backup question
  EXPECT_EQ(getUserAnzahl(), 4);
  EXPECT_TRUE(netzBetrieb());
}

// With Netz "0", zutritt resets the stored count of 3 to 0. The single log-on makes it 1, and the
// log-off brings it back to 0, which makes this the last workstation and triggers the backup
// question.
TEST_F(Workstation, SingleWorkstationModeResetsTheCount) {
  setUp("QX1", "0", 3);
  zutritt("Anna");
  EXPECT_EQ(count(), 0);
  anmeldung();
  EXPECT_EQ(count(), 1);
  m_ui.answer(MsgAnswer::Yes);
  abmeldung(backup);
  EXPECT_EQ(count(), 0);
  ASSERT_EQ(m_ui.messages().size(), 1u);  // the backup question, no reset question
  EXPECT_EQ(m_ui.messages()[0].caption, "Abfrage");
  EXPECT_EQ(m_ui.messages()[0].text, "Wollen Sie eine Sicherheitskopie anlegen?\r\nTipp: empfehlenswert!");
  EXPECT_EQ(m_ui.messages()[0].defaultButton, MsgAnswer::Yes);
  EXPECT_EQ(backups, 1);
}

// Netz is switched to "0" after the log-on while the count says 3 and QX5 is marked on. The
// log-off then asks whether to reset, and Yes clears the count and marks all five names off,
// including those never logged on.
TEST_F(Workstation, SwitchedToSingleWorkstationWithOthersCounted) {
  setUp("QX3", "1", 0);
  anmeldung();
  qxuser().writeInt("Benutzer", "UserZahl", 3).writeString("Benutzer", "QX5", "ANgemeldet");
  qxuser().writeString("Netzbetrieb", "Netz", "0");
  m_ui.answer(MsgAnswer::Yes);
  abmeldung(backup);
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_TRUE(m_ui.messages()[0].text.startsWith("Sie haben im SETUP angegeben, dass VU-ZIRE\r\n"));
  EXPECT_EQ(count(), 0);
  for (const char* name : {"QX1", "QX2", "QX3", "QX4", "QX5"}) EXPECT_EQ(state(name), "ABgemeldet") << name;

  // No leaves the count as it is (this workstation's mark is off already, so its log-off lowers
  // nothing); after an update run the question is not asked.
  m_ui.clear();
  qxuser().writeInt("Benutzer", "UserZahl", 3);
  m_ui.answer(MsgAnswer::No);
  abmeldung(backup);
  EXPECT_EQ(count(), 3);
  m_ui.clear();
  // With GLUPDATERAUS on, no question is asked; over the whole test the backup never ran.
  setGlobal(Symbol("GLUPDATERAUS"), true);
  abmeldung(backup);
  EXPECT_TRUE(m_ui.messages().empty());
  EXPECT_EQ(backups, 0);
}

// Each round has a count of 1 without this workstation marked, so the log-off leaves the count at
// 0 and reaches the backup check, which stays silent for these Backup values.
TEST_F(Workstation, BackupOfferOnlyWhenAskedFor) {
  for (const char* value : {"0", "", "ja"}) {
    setUp("QX1", "1", 1, value);
    abmeldung(backup);
    EXPECT_TRUE(m_ui.messages().empty()) << value;
  }
  // A count of 0 at the exit stays 0, and this still counts as the last workstation.
  setUp("QX1", "1", 0);
  m_ui.answer(MsgAnswer::No);
  abmeldung(backup);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(backups, 0);

  // A program without a backup yet offers none.
  m_ui.clear();
  setUp("QX1", "1", 1);
  qxuser().writeString("Benutzer", "QX1", "ANgemeldet");
  // An empty callback stands for a program without a backup: no question, though the count still
  // drops from 1 to 0.
  abmeldung({});
  EXPECT_TRUE(m_ui.messages().empty());
  EXPECT_EQ(count(), 0);
}

// No setUp here, so neither INI file exists: netzBetrieb is false and the count reads 0 until
// anmeldung creates QXuser.INI with its defaults.
TEST_F(Workstation, MissingFileIsCreatedBeforeTheLogOn) {
  setGlobal(Symbol("COMP"), "QX2");
  EXPECT_FALSE(netzBetrieb());
  EXPECT_EQ(getUserAnzahl(), 0);
  anmeldung();
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(state("QX2"), "ANgemeldet");
  EXPECT_EQ(state("QX1"), "ABgemeldet");
  EXPECT_EQ(qxuser().getString("Netzbetrieb", "Netz"), "1");
  EXPECT_EQ(qxuser().getString("Benutzer", "Zugang"), "Ja");
  EXPECT_EQ(qxuser().getString("Inventar", "NummerLaenge"), "0");

  // The log-off uses the file as it finds it: a missing one is written with just its two keys.
  ASSERT_TRUE(QFile::remove(data() + "QXuser.INI"));
  abmeldung(backup);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(state("QX2"), "ABgemeldet");
  // The rewritten file has no Netz key, so it reads back empty.
  EXPECT_EQ(qxuser().getString("Netzbetrieb", "Netz"), "");
}
