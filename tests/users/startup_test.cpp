#include <gtest/gtest.h>

#include <QFileInfo>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/myapp.h"
#include "support/approot.h"
#include "support/testsupport.h"
#include "users/passwordstore.h"
#include "users/userhooks.h"

using namespace vz;

namespace {

// The start with the real password store and workstation bookkeeping; the dialogs are stand-ins
// that type what the test gives them and follow the three-attempts rule.
class StartWithUsers : public test::AppRoot {
 protected:
  void SetUp() override {
    AppRoot::SetUp();
    m_iterations = PasswordStore::iterations();
    PasswordStore::setIterations(PasswordStore::kMinIterations);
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
  void TearDown() override {
    PasswordStore::setIterations(m_iterations);
    AppRoot::TearDown();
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
  int m_iterations = 0;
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
  EXPECT_EQ(qxuser().getInt("Benutzer", "UserZahl"), 2);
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
