#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/instanceguard.h"
#include "platform/base/uiservice.h"
#include "support/testsupport.h"
#include "users/workstation.h"

using namespace vz;

namespace {

// A workstation in a process of its own, driven one command at a time.
class Station {
 public:
  Station(const QString& settings, const QString& data, const QString& name) {
    m_process.start(QStringLiteral(VZ_USERS_HELPER), {"workstation", settings, data, name});
    EXPECT_TRUE(m_process.waitForStarted(60000));
  }
  ~Station() {
    if (m_process.state() == QProcess::NotRunning) return;
    send("quit");
    if (!m_process.waitForFinished(120000)) m_process.kill();
  }
  // Ends the workstation as a crash would: no log-off.
  void kill() {
    m_process.kill();
    EXPECT_TRUE(m_process.waitForFinished(30000));
  }
  void send(const char* command) {
    m_process.write(QByteArray(command) + '\n');
    EXPECT_TRUE(m_process.waitForBytesWritten(60000));  // now, not when the answer is awaited
  }
  // The answer after "ok", or nullopt when there was none.
  std::optional<QByteArray> await() {
    while (!m_process.canReadLine())
      if (!m_process.waitForReadyRead(300000)) {
        ADD_FAILURE() << "no answer from the workstation";
        return std::nullopt;
      }
    const QByteArray line = m_process.readLine().trimmed();
    EXPECT_TRUE(line.startsWith("ok")) << line.constData();
    return line.mid(2).trimmed();
  }
  void awaitOk() { await(); }
  void run(const char* command) {
    send(command);
    awaitOk();
  }

 private:
  QProcess m_process;
};

class TwoWorkstations : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(data()));
    IniFile(data() + "QXuser.INI").writeString("Netzbetrieb", "Netz", "1");
  }
  QString settings() const { return m_dir.path() + "/001/"; }
  QString data() const { return m_dir.path() + "/001/Daten/"; }
  IniFile qxuser() const { return IniFile(data() + "QXuser.INI"); }
  // This process as the workstation QX1 of the data directory.
  void thisProcessAsQX1() const {
    setGlobal(Symbol("CINIPFAD"), settings());
    setGlobal(Symbol("CDATPFAD"), data());
    setGlobal(Symbol("COMP"), "QX1");
  }

  QTemporaryDir m_dir;
};

}  // namespace

// QX1 and QX2 log on and off in every order; the count and both keys follow each step.
TEST_F(TwoWorkstations, AnyInterleavingEndsRight) {
  struct Step {
    int station;  // 1 or 2
    bool on;
  };
  const std::vector<std::vector<Step>> orders = {
      {{1, true}, {2, true}, {1, false}, {2, false}},
      {{1, true}, {2, true}, {2, false}, {1, false}},
      {{1, true}, {1, false}, {2, true}, {2, false}},
      {{2, true}, {1, true}, {1, false}, {2, false}},
  };
  for (const auto& order : orders) {
    QFile::remove(data() + "QXuser.INI");
    Station qx1(settings(), data(), "QX1"), qx2(settings(), data(), "QX2");
    bool on[3] = {false, false, false};
    for (const Step& step : order) {
      (step.station == 1 ? qx1 : qx2).run(step.on ? "on" : "off");
      on[step.station] = step.on;
      EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), int(on[1]) + int(on[2]));
      EXPECT_EQ(qxuser().getString("Benutzer", "QX1"), on[1] ? "ANgemeldet" : "ABgemeldet");
      EXPECT_EQ(qxuser().getString("Benutzer", "QX2"), on[2] ? "ANgemeldet" : "ABgemeldet");
    }
  }
}

// Both workstations log on and off as fast as they can at the same time. Each log-on and log-off
// changes the count and the workstation's key in one locked step, so no change is lost and the
// count always equals the number of workstations marked as logged on.
TEST_F(TwoWorkstations, SimultaneousLogOnsLoseNoUpdate) {
  Station qx1(settings(), data(), "QX1"), qx2(settings(), data(), "QX2");
  qx1.send("burst 150");
  qx2.send("burst 150");
  EXPECT_EQ(qx1.await(), "0");
  EXPECT_EQ(qx2.await(), "0");
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 0);
  EXPECT_EQ(qxuser().getString("Benutzer", "QX1"), "ABgemeldet");
  EXPECT_EQ(qxuser().getString("Benutzer", "QX2"), "ABgemeldet");
}

// A workstation that ended without logging off (killed) no longer counts once another one logs
// on, and the user is told; a running one keeps its mark.
TEST_F(TwoWorkstations, AKilledWorkstationNoLongerCounts) {
  Station qx2(settings(), data(), "QX2"), qx3(settings(), data(), "QX3");
  qx2.run("on");
  qx3.run("on");
  qx2.kill();
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 2);  // the mark outlives the process

  thisProcessAsQX1();
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  anmeldung();
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 2);
  EXPECT_EQ(qxuser().getString("Benutzer", "QX1"), "ANgemeldet");
  EXPECT_EQ(qxuser().getString("Benutzer", "QX2"), "ABgemeldet");
  EXPECT_EQ(qxuser().getString("Benutzer", "QX3"), "ANgemeldet");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text,
            "Der Arbeitsplatz QX2 war noch angemeldet, ist aber ohne Abmelden beendet worden (z. B. durch "
            "einen Absturz).\r\n\r\nDiese Anmeldung wurde gelöscht.");

  // Nothing stale now: the next log-on (the same station again) says nothing and counts once.
  ui.clear();
  anmeldung();
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 2);
  EXPECT_TRUE(ui.messages().empty());
  logOffWorkstation();
  logOffWorkstation();  // its mark is off already: the count stays
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 1);
  qx3.run("off");
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 0);
  axitGlobal();
}

// Two names, kills, a second start under a running name and a lock file deleted while
// workstations run: after every step the count is the number of workstations marked
// "ANgemeldet", and a lone start at the end counts one.
TEST_F(TwoWorkstations, CountsStayRightAfterKillsAndALostLockFile) {
  const auto count = [this] { return qxuser().getInt("Benutzer", "UserZahl"); };
  const auto marks = [this] {
    int on = 0;
    for (const char* name : {"QX1", "QX2", "QX3", "QX4"}) on += qxuser().getString("Benutzer", name) == "ANgemeldet";
    return on;
  };
  {
    // One name twice: the second is refused and writes nothing; once the first is killed it
    // takes the name, and the left mark is told and counted once.
    Station first(settings(), data(), "QX1"), second(settings(), data(), "QX1");
    first.run("on");
    const QByteArray before = test::readFile(data() + "QXuser.INI");
    second.send("on");
    EXPECT_EQ(second.await(), "refused");
    EXPECT_EQ(test::readFile(data() + "QXuser.INI"), before);
    first.kill();
    EXPECT_EQ(count(), 1);
    second.run("on");
    EXPECT_EQ(count(), 1);
    second.run("off");
    EXPECT_EQ(count(), 0);
  }
  {
    // QX2 killed, QX1 logs off: the dead mark still counts until a start finds it.
    Station qx1(settings(), data(), "QX1"), qx2(settings(), data(), "QX2");
    qx1.run("on");
    qx2.run("on");
    qx2.kill();
    qx1.run("off");
    EXPECT_EQ(count(), marks());
    qx1.run("on");
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(qxuser().getString("Benutzer", "QX2"), "ABgemeldet");
    qx1.run("off");
    EXPECT_EQ(count(), 0);
  }
  {
    // The lock file deleted while QX1 and QX2 run: later starts cannot tell whether they live
    // and leave them counted, the second one too; a workstation that logged on under the new
    // file is judged there; the own log-offs then count right.
    Station qx1(settings(), data(), "QX1"), qx2(settings(), data(), "QX2");
    qx1.run("on");
    qx2.run("on");
    ASSERT_TRUE(QFile::remove(data() + ".qxuser.ini.logon"));
    Station qx3(settings(), data(), "QX3");
    qx3.run("on");
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(marks(), 3);
    Station qx4(settings(), data(), "QX4");
    qx4.run("on");
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(marks(), 4);
    qx3.kill();
    qx4.run("off");
    qx4.run("on");
    EXPECT_EQ(qxuser().getString("Benutzer", "QX1"), "ANgemeldet");
    EXPECT_EQ(qxuser().getString("Benutzer", "QX2"), "ANgemeldet");
    EXPECT_EQ(qxuser().getString("Benutzer", "QX3"), "ABgemeldet");
    EXPECT_EQ(count(), 3);
    qx4.run("off");
    qx1.run("off");
    EXPECT_EQ(count(), 1);
    qx2.run("off");
    EXPECT_EQ(count(), 0);
    // A lone start now: nothing left over.
    qx1.run("on");
    EXPECT_EQ(count(), 1);
    qx1.run("off");
    EXPECT_EQ(count(), 0);
  }
}

// The lock file is known by the token inside it, not by where it lies: another PC mounts the
// share with other device numbers (here: the same bytes in a new file), and still clears the
// mark of a workstation that was killed.
TEST_F(TwoWorkstations, TheLockFileIsKnownByItsContent) {
  {
    Station qx2(settings(), data(), "QX2");
    qx2.run("on");
    qx2.kill();
  }
  const QString lockFile = data() + ".qxuser.ini.logon";
  const QByteArray token = test::readFile(lockFile);
  EXPECT_EQ(token.trimmed().size(), 32);
  ASSERT_TRUE(QFile::remove(lockFile));
  test::writeFile(lockFile, token);

  thisProcessAsQX1();
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  anmeldung();
  EXPECT_EQ(qxuser().getString("Benutzer", "QX2"), "ABgemeldet");
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 1);
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(test::readFile(lockFile), token);  // written once, when it was made
  logOffWorkstation();
  axitGlobal();
}

// The count that whole-data commands go by: a running workstation counts, one that was killed
// is cleared with the log-on's box and no longer stops them, without a new log-on here.
TEST_F(TwoWorkstations, WholeDataCommandsCountOnlyLivingWorkstations) {
  thisProcessAsQX1();
  ScriptedUiService ui;
  UiServiceGuard guard(&ui);
  ASSERT_TRUE(claimWorkstationName());
  ASSERT_TRUE(anmeldung());
  Station qx2(settings(), data(), "QX2");
  qx2.run("on");
  EXPECT_EQ(activeWorkstationCount(), 2);
  EXPECT_TRUE(ui.messages().empty());
  qx2.kill();
  EXPECT_EQ(activeWorkstationCount(), 1);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.startsWith("Der Arbeitsplatz QX2 war noch angemeldet"));
  EXPECT_EQ(qxuser().getString("Benutzer", "QX1"), "ANgemeldet");
  EXPECT_EQ(qxuser().getString("Benutzer", "QX2"), "ABgemeldet");
  ui.clear();
  EXPECT_EQ(activeWorkstationCount(), 1);
  EXPECT_TRUE(ui.messages().empty());
  logOffWorkstation();
  axitGlobal();
}

// A running start of a school in another process: a second start asks it for its window; once it
// is gone (even killed), the next start is alone.
TEST(InstanceAcrossProcesses, SecondStartRaisesTheFirst) {
  QTemporaryDir dir;
  const QString school = dir.path() + "/001/";
  ASSERT_TRUE(QDir().mkpath(school));
  const auto startFirst = [&](QProcess& p) {
    p.start(QStringLiteral(VZ_USERS_HELPER), {"instance", school, "001"});
    EXPECT_TRUE(p.waitForReadyRead(120000));
    EXPECT_EQ(p.readLine(), "alone\n");
  };

  QProcess first;
  startFirst(first);
  {
    InstanceGuard other;
    EXPECT_EQ(other.acquire(dir.path() + "/002/", "002"), InstanceGuard::Outcome::Alone);  // another school
    InstanceGuard second;
    EXPECT_EQ(second.acquire(school, "001"), InstanceGuard::Outcome::Raised);
  }
  ASSERT_TRUE(first.waitForFinished(120000));
  EXPECT_EQ(first.readAll(), "asked\n");

  QProcess crashed;
  startFirst(crashed);
  crashed.kill();
  crashed.waitForFinished(120000);
  InstanceGuard next;
  EXPECT_EQ(next.acquire(school, "001"), InstanceGuard::Outcome::Alone);

  // While this process holds the school, the helper is the second start.
  QProcess late;
  late.start(QStringLiteral(VZ_USERS_HELPER), {"instance", school, "001"});
  int asked = 0;
  next.setRaiseHandler([&] { ++asked; });
  ASSERT_TRUE(late.waitForFinished(120000));
  EXPECT_EQ(late.readAll(), "raised\n");
  QCoreApplication::processEvents();
  const QDeadlineTimer deadline(120000);
  while (asked == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(asked, 1);
}
