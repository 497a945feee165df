#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/myapp.h"
#include "support/approot.h"
#include "support/fastpasswords.h"
#include "support/testsupport.h"
#include "platform/gui/dialogwindow.h"
#include "users/logtable.h"
#include "users/passwordstore.h"
#include "users/setup.h"
#include "users/userhooks.h"
#include "users/workstation.h"

using namespace vz;

namespace {

// The start with the real password store and workstation bookkeeping; the dialogs are stand-ins
// that type what the test gives them and follow the three-attempts rule.
class StartWithUsers : public test::AppRoot {
 protected:
  void SetUp() override {
    AppRoot::SetUp();
    addUserHooks(h, [this](const QString& user) { loggedOn << user; });
    h.askNewPassword = [this](const QString& caption) -> std::optional<QString> {
      EXPECT_EQ(caption, "VU-ZIRE starten");
      if (!newPassword || !newPasswordAcceptable(*newPassword, *newPassword)) return std::nullopt;
      return newPassword;
    };
    h.login = [this](const LoginRequest& request) -> std::optional<QString> {
      PasswordAttempts attempts;
      for (const QString& typed : typedPasswords) {
        if (request.check("Anna", typed)) return QStringLiteral("Anna");
        const PasswordAttempts::Failure failure = attempts.fail();
        UiService::instance().message(failure.box);
        if (failure.giveUp) break;
      }
      return std::nullopt;
    };
    h.runMainLoop = [this] {
      loopRan = true;
      return 0;
    };
  }
  StartEnd run() {
    MyApp app({"vuzire"}, h);
    return app.start();
  }
  IniFile qxuser() const { return IniFile(root() + "001/Daten/QXuser.INI"); }

  StartHooks h;
  std::optional<QString> newPassword;
  QStringList typedPasswords;
  QStringList loggedOn;
  bool loopRan = false;
  const test::FastPasswords m_fastPasswords;
};

}  // namespace

TEST_F(StartWithUsers, FirstStartSetsThePasswordThenLogsOn) {
  newPassword = "Schulamt1";
  typedPasswords = {"schulamt1", "Schulamt1"};
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_TRUE(loopRan);
  EXPECT_EQ(loggedOn, QStringList{"Anna"});
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 1);
  EXPECT_EQ(qxuser().getString("Benutzer", "QX1"), "ANgemeldet");
  ASSERT_EQ(m_ui.messages().size(), 1u);  // the one wrong try
  EXPECT_EQ(m_ui.messages()[0].text, "Das Passwort ist fehlerhaft.\r\n1. Versuch...");

  const QByteArray stored = test::readFile(root() + "001/Daten/Passwort.ini");
  EXPECT_FALSE(stored.toLower().contains("schulamt"));

  // The next start asks for no new password; the stored one is the one to type.
  newPassword.reset();
  loopRan = false;
  m_ui.clear();
  typedPasswords = {"Schulamt1"};
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_TRUE(m_ui.messages().empty());
  // This process is QX1 still (it never logged off): its name counts once.
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 1);
}

TEST_F(StartWithUsers, ThreeWrongPasswordsEndTheProgram) {
  newPassword = "Schulamt1";
  typedPasswords = {"a", "b", "c", "Schulamt1"};
  EXPECT_EQ(run(), StartEnd::LoginRefused);
  EXPECT_FALSE(loopRan);
  std::vector<MsgIcon> icons;
  for (const MessageRequest& m : m_ui.messages()) icons.push_back(m.icon);
  EXPECT_EQ(icons,
            std::vector<MsgIcon>({MsgIcon::Exclamation, MsgIcon::Exclamation, MsgIcon::Stop, MsgIcon::Information}));
  EXPECT_EQ(m_ui.messages()[2].text, "Das Passwort wurde 3 mal fehlerhaft eingegeben!\r\nDas Programm wird beendet...");
  EXPECT_EQ(m_ui.messages()[3].text, "Abbruch durch Anwender,\r\noder falsches Passwort!\r\n\r\nVU-ZIRE wird beendet!");
  EXPECT_TRUE(loggedOn.isEmpty());
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 0);
  EXPECT_EQ(qxuser().getString("Benutzer", "QX1"), "ABgemeldet");
}

TEST_F(StartWithUsers, NoPasswordChosenMeansNoStart) {
  newPassword = "abc";  // too short: the dialog stand-in gives up
  typedPasswords = {""};
  EXPECT_EQ(run(), StartEnd::LoginRefused);
  EXPECT_FALSE(QFileInfo::exists(root() + "001/Daten/Passwort.ini"));
}

namespace {

// A workstation's start in a process of its own (the users helper): the log-on step with the log
// table, answered "ok" or "ok refused"; then it waits to be killed or told to quit.
class OtherStart {
 public:
  OtherStart(const QString& settings, const QString& data) {
    m_process.start(QStringLiteral(VZ_USERS_HELPER), {"workstation", settings, data, "QX1"});
    EXPECT_TRUE(m_process.waitForStarted(60000));
    m_process.write("start\n");
    while (!m_process.canReadLine())
      if (!m_process.waitForReadyRead(120000)) break;
    answer = m_process.readLine().trimmed();
  }
  ~OtherStart() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.write("quit\n");
    if (!m_process.waitForFinished(60000)) m_process.kill();
  }
  void kill() {
    m_process.kill();
    m_process.waitForFinished(30000);
  }
  QByteArray answer;

 private:
  QProcess m_process;
};

}  // namespace

// The start's log-on road with a second process: after a crash one box tells it, with the
// workstation's name; while another workstation runs under the same name the start ends before
// it writes anything, or goes on under the name chosen in the Setup it offers.
TEST_F(StartWithUsers, OneNameIsOneWorkstation) {
  addUserHooks(h, writeLogOn);
  newPassword = "Schulamt1";
  typedPasswords = {"Schulamt1"};
  ASSERT_EQ(run(), StartEnd::MainLoop);
  const QString settings = root() + "001/";
  const QString data = root() + "001/Daten/";
  // The end of this process's run (the start's end cleared the store).
  const auto logOff = [&] {
    setGlobal(Symbol("CDATPFAD"), data);
    logAus();
    logOffWorkstation();
    axitGlobal();
  };
  logOff();

  {  // killed after its log-on
    OtherStart crashed(settings, data);
    ASSERT_EQ(crashed.answer, "ok");
    crashed.kill();
  }
  m_ui.clear();
  ASSERT_EQ(run(), StartEnd::MainLoop);
  ASSERT_EQ(m_ui.messages().size(), 1u) << m_ui.messages()[0].text.toStdString();
  EXPECT_TRUE(m_ui.messages()[0].text.startsWith(
      "Der Arbeitsplatz QX1 war noch angemeldet, ist aber ohne Abmelden beendet worden"));
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 1);

  // This process runs as QX1: the other start is refused and writes nothing.
  const QByteArray marks = test::readFile(data + "QXuser.INI");
  const QByteArray log = test::readFile(data + "QX1LOG.DBF");
  {
    OtherStart second(settings, data);
    EXPECT_EQ(second.answer, "ok refused");
  }
  EXPECT_EQ(test::readFile(data + "QXuser.INI"), marks);
  EXPECT_EQ(test::readFile(data + "QX1LOG.DBF"), log);
  logOff();

  // The other way round: this start meets a running QX1; declined, it ends; in the Setup it
  // takes QX2 and goes on.
  OtherStart running(settings, data);
  ASSERT_EQ(running.answer, "ok");
  const QByteArray before = test::readFile(data + "QXuser.INI");
  m_ui.clear();
  m_ui.answer(MsgAnswer::No);
  EXPECT_EQ(run(), StartEnd::NameInUse);
  ASSERT_EQ(m_ui.messages().size(), 1u);
  EXPECT_EQ(m_ui.messages()[0].text, nameInUseText("QX1") + "\r\n\r\nSetup jetzt öffnen?");
  EXPECT_EQ(test::readFile(data + "QXuser.INI"), before);

  int setups = 0;
  const gui::DialogRunnerGuard runner([&setups](gui::DialogWindow& dialog) {
    auto& setup = dynamic_cast<vz::Setup&>(dialog);
    ++setups;
    setup.page3()->setComputer(Value(QStringLiteral("QX2")));
    setup.pshOk();
    return 1;
  });
  m_ui.clear();
  EXPECT_EQ(run(), StartEnd::MainLoop);
  EXPECT_EQ(setups, 1);
  EXPECT_EQ(qxuser().getString("Benutzer", "QX1"), "ANgemeldet");
  EXPECT_EQ(qxuser().getString("Benutzer", "QX2"), "ANgemeldet");
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 2);
}
