#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/globalstore.h"
#include "platform/base/privateprofile.h"
#include "support/testsupport.h"
#include "users/passwordstore.h"

using namespace vz;

namespace {

class Password : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_iterations = PasswordStore::iterations();
    PasswordStore::setIterations(PasswordStore::kMinIterations);  // fast, the method is the same
    axitGlobal();
    setGlobal(Symbol("CDATPFAD"), data());
  }
  void TearDown() override {
    PasswordStore::setIterations(m_iterations);
    axitGlobal();
  }
  QString data() const { return m_dir.path() + "/"; }
  QString file() const { return data() + "Passwort.ini"; }

  QTemporaryDir m_dir;
  ScriptedUiService m_ui;
  UiServiceGuard m_guard{&m_ui};
  int m_iterations = 0;
};

}  // namespace

TEST_F(Password, StoredOnlyAsASaltedDigest) {
  EXPECT_GE(m_iterations, 600000);
  const PasswordStore store(data());
  EXPECT_EQ(store.load().state, PasswordState::Missing);
  QString error;
  ASSERT_TRUE(store.store("Geheim12", &error)) << error.toStdString();
  const QByteArray first = test::readFile(file());
  EXPECT_FALSE(first.contains("Geheim")) << first.constData();
  EXPECT_FALSE(first.toLower().contains("geheim"));
  EXPECT_FALSE(first.contains(QByteArray("Geheim12").toBase64()));
  EXPECT_TRUE(first.contains("Runden=1000"));

  // The same password stored again gets another salt, so another digest.
  ASSERT_TRUE(store.store("Geheim12", &error));
  EXPECT_NE(test::readFile(file()), first);
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"Passwort.ini"});  // no temporary file left

  ASSERT_EQ(loadPasswort(), PasswordState::Ready);
  const QString held = getGlobal(Symbol("CWP")).toString();
  EXPECT_FALSE(held.contains("Geheim"));
  // The comparison rule: padded to 10, trailing blanks do not count, leading blanks and case do.
  struct Case {
    const char* entry;
    bool ok;
  } cases[] = {{"Geheim12", true}, {"Geheim12   ", true}, {" Geheim12", false}, {"geheim12", false},
               {"Geheim1", false}, {"", false},           {"Geheim12\t", false}};
  for (const Case& c : cases) EXPECT_EQ(checkPasswort("wer auch immer", c.entry), c.ok) << c.entry;

  // Ten characters at most: a longer entry is cut before it is compared.
  ASSERT_TRUE(store.store("abcdefghij", &error));
  ASSERT_EQ(loadPasswort(), PasswordState::Ready);
  EXPECT_TRUE(checkPasswort("", "abcdefghijXYZ"));
  EXPECT_FALSE(checkPasswort("", "Geheim12"));
}

TEST_F(Password, FirstPasswordKeepsOneStoredMeanwhile) {
  const PasswordStore store(data());
  QString error;
  ASSERT_TRUE(store.store("erstes", &error, true));
  EXPECT_FALSE(store.store("zweites", &error, true));
  EXPECT_FALSE(error.isEmpty());
  ASSERT_EQ(loadPasswort(), PasswordState::Ready);
  EXPECT_TRUE(checkPasswort("", "erstes"));

  EXPECT_FALSE(PasswordStore(data() + "fehlt/").store("x", &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(Password, DamagedStoreIsNeverAccepted) {
  const PasswordStore store(data());
  QString error;
  ASSERT_TRUE(store.store("richtig", &error));
  const struct {
    const char* key;
    const char* value;
  } damage[] = {
      {"Runden", "1"}, {"Runden", "abc"},     {"Runden", "999999999"}, {"Verfahren", "MD5"},
      {"Salz", "@@@"}, {"Pruefwert", "AAAA"}, {"Pruefwert", ""},
  };
  const QByteArray good = test::readFile(file());
  for (const auto& d : damage) {
    test::writeFile(file(), good);
    ASSERT_TRUE(PrivateProfile(file()).writeString("Passwort", d.key, d.value));
    setGlobal(Symbol("CWP"), QString());
    EXPECT_EQ(loadPasswort(), PasswordState::Damaged) << d.key << "=" << d.value;
    EXPECT_FALSE(checkPasswort("", "richtig"));
  }
  test::writeFile(file(), "");
  EXPECT_EQ(store.load().state, PasswordState::Damaged);

  // Without a digest in CWP nothing matches, not even an empty entry.
  axitGlobal();
  EXPECT_FALSE(checkPasswort("", ""));
  EXPECT_FALSE(PasswordStore::matches("PBKDF2-SHA256$1000$$", ""));
}

TEST_F(Password, RulesForANewPassword) {
  struct Case {
    const char *entry, *repeat;
    bool ok;
  } cases[] = {
      {"abc", "abc", false},
      {"abcd", "abcd", true},
      {" abc ", " abc ", false},
      {" abcd", " abcd", true},
      {"abcd", "abcd ", false},
      {"", "", false},
      {"    ", "    ", false},
      {"abcdefghij", "abcdefghij", true},
      {"abcdefghijk", "abcdefghijk", false},
      {"Abcd", "abcd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(newPasswordAcceptable(c.entry, c.repeat), c.ok) << c.entry << "|" << c.repeat;
}

TEST_F(Password, ThreeWrongEntriesEndTheDialog) {
  PasswordAttempts login;
  const auto first = login.fail();
  const auto second = login.fail();
  const auto third = login.fail();
  EXPECT_FALSE(first.giveUp);
  EXPECT_FALSE(second.giveUp);
  EXPECT_TRUE(third.giveUp);
  EXPECT_EQ(first.box.text, "Das Passwort ist fehlerhaft.\r\n1. Versuch...");
  EXPECT_EQ(second.box.text, "Das Passwort ist fehlerhaft.\r\n2. Versuch...");
  EXPECT_EQ(first.box.icon, MsgIcon::Exclamation);
  EXPECT_EQ(third.box.icon, MsgIcon::Stop);
  EXPECT_EQ(third.box.caption, "Passwort-Eingabe");
  EXPECT_EQ(third.box.text, "Das Passwort wurde 3 mal fehlerhaft eingegeben!\r\nDas Programm wird beendet...");

  PasswordAttempts change(PasswordAttempts::Dialog::Change);
  change.fail();
  change.fail();
  const auto last = change.fail();
  EXPECT_TRUE(last.giveUp);
  EXPECT_FALSE(last.box.text.contains("beendet"));
}

TEST_F(Password, ChangeTakesEffectAtOnceAndForTheNextStart) {
  QString error;
  ASSERT_TRUE(PasswordStore(data()).store("altes", &error));
  ASSERT_EQ(loadPasswort(), PasswordState::Ready);

  neuPasswort([] { return std::optional<QString>(); });  // cancelled
  EXPECT_TRUE(m_ui.messages().empty());

  m_ui.answer(MsgAnswer::No);
  neuPasswort([] { return std::optional<QString>("neues"); });
  EXPECT_TRUE(checkPasswort("", "altes"));
  ASSERT_EQ(m_ui.messages().size(), 2u);
  EXPECT_EQ(m_ui.messages()[0].caption, "Passwort-Änderung");
  EXPECT_EQ(m_ui.messages()[1].text, "Passworteintrag erfolgte NICHT!");

  m_ui.clear();
  m_ui.answer(MsgAnswer::Yes);
  neuPasswort([] { return std::optional<QString>("neues"); });
  EXPECT_EQ(m_ui.messages().back().text, "Neues Passwort wurde eingetragen!");
  EXPECT_TRUE(checkPasswort("", "neues"));
  EXPECT_FALSE(checkPasswort("", "altes"));
  axitGlobal();
  setGlobal(Symbol("CDATPFAD"), data());
  ASSERT_EQ(loadPasswort(), PasswordState::Ready);
  EXPECT_TRUE(checkPasswort("", "neues"));

  // A store that cannot be written keeps the old password, in the file and in the running program.
  m_ui.clear();
  ASSERT_TRUE(QFile::remove(file()));
  ASSERT_TRUE(QDir().mkdir(file()));  // a directory where the file must go
  neuPasswort([] { return std::optional<QString>("drittes"); });
  EXPECT_TRUE(m_ui.messages().back().text.startsWith("Datei kann nicht angelegt werden: "));
  EXPECT_TRUE(checkPasswort("", "neues"));
}

// The digest of a new password takes a moment at its real strength: the wait cursor shows from
// the user's yes to the box that tells the outcome.
TEST_F(Password, ChangeShowsTheWaitCursorWhileTheDigestIsMade) {
  struct Recording : ScriptedUiService {
    QStringList events;
    void setBusy(bool on) override {
      events << (on ? "Sanduhr an" : "Sanduhr aus");
      ScriptedUiService::setBusy(on);
    }
    MsgAnswer message(const MessageRequest& request) override {
      events << request.text;
      return ScriptedUiService::message(request);
    }
  } ui;
  UiServiceGuard guard(&ui);
  QString error;
  ASSERT_TRUE(PasswordStore(data()).store("altes", &error));
  ASSERT_EQ(loadPasswort(), PasswordState::Ready);
  ui.answer(MsgAnswer::Yes);
  neuPasswort([] { return std::optional<QString>("neues"); });
  EXPECT_EQ(ui.events, QStringList({"Soll dieses Passwort in VU-ZIRE eingetragen werden?", "Sanduhr an", "Sanduhr aus",
                                    "Neues Passwort wurde eingetragen!"}));
}
