/*
 * Provides UpdateEnv, the shared fixture of the update tests. One HTTPS test server and one
 * signing key live for a whole suite. Each test gets a fresh temporary directory with ini and
 * update folders, globals pointing at them, and settings aimed at the server's /files/ folder; the
 * server's docroot is also emptied. The program starter and desktop opener are swapped for
 * recorders and restored in TearDown. The scripted UI and the trusted key are installed by members
 * for the test's lifetime.
 */
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "platform/base/uiservice.h"
#include "platform/desk/shellopen.h"
#include "support/httpsserver.h"
#include "support/testsupport.h"
#include "update/updatesettings.h"
#include "update/updatetrust.h"
#include "update/signedupdate.h"

namespace vz::test {

// A school with its settings and update directories, a test server with the update folder
// /files/, a scripted UI and a recording program starter.
class UpdateEnv : public ::testing::Test {
 protected:
  // Proxy variables are removed so requests reach the local server directly; the server's CA file
  // becomes the one update connections trust.
  static void SetUpTestSuite() {
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy", "no_proxy", "NO_PROXY"})
      qunsetenv(v);
    server = new HttpsServer;
    key = new TestKey;
    setUpdateCaFileForTests(server->caFile());
  }
  static void TearDownTestSuite() {
    // Clears the CA override before the server is deleted.
    setUpdateCaFileForTests({});
    delete server;
    delete key;
  }

  void SetUp() override {
    ASSERT_TRUE(server->running());
    // Removes files served by an earlier test.
    QDir(server->docroot()).removeRecursively();
    QDir().mkpath(server->docroot());
    iniDir = dir.path() + QStringLiteral("/ini/");
    updateDir = dir.path() + QStringLiteral("/data/Update/");
    QDir().mkpath(iniDir);
    QDir().mkpath(updateDir);
    setGlobal(Symbol(QStringLiteral("CINIPFAD")), iniDir);
    setGlobal(Symbol(QStringLiteral("CUPDATEPFAD")), updateDir);
    setGlobal(Symbol(QStringLiteral("CPRGPFAD")), dir.path() + QStringLiteral("/prg/"));
    // The installed version every test compares offered updates against.
    setGlobal(Symbol(QStringLiteral("QXVERSION")), QStringLiteral("4.1.006"));
    setGlobal(Symbol(QStringLiteral("IEVERSION")), 9);
    // Writes to the Update section of VUZIRE.INI in iniDir; both timing settings get small values.
    setting(QStringLiteral("Adresse"), server->url(QStringLiteral("/files/")));
    setting(QStringLiteral("Verbindungszeit"), QStringLiteral("2"));
    setting(QStringLiteral("Wartezeit"), QStringLiteral("1"));
    // The previous starter and opener are kept for TearDown. The recorders log each call and
    // report success without starting anything.
    previousStarter = desk::setProgramStarter([this](const QString& program, const QStringList& args) {
      started.append(QStringList{program} + args);
      return true;
    });
    previousOpener = desk::setDesktopOpener([this](const QUrl& url) {
      opened.append(url);
      return true;
    });
  }
  void TearDown() override {
    desk::setProgramStarter(previousStarter);
    desk::setDesktopOpener(previousOpener);
  }

  void setting(const QString& key, const QString& value) const {
    IniFile(iniDir + QStringLiteral("VUZIRE.INI")).writeString(QStringLiteral("Update"), key, value);
  }
  void serve(const QMap<QString, QByteArray>& files) const {
    for (auto it = files.cbegin(); it != files.cend(); ++it) server->putFile(it.key(), it.value());
  }
  // Each entry reads as caption, colon and text, ready for failure output.
  QStringList messageTexts() const {
    QStringList out;
    for (const MessageRequest& m : ui.messages()) out << m.caption + QStringLiteral(": ") + m.text;
    return out;
  }

  // Shared by all tests of a suite; created in SetUpTestSuite and defined in updateenv.cpp.
  static HttpsServer* server;
  static TestKey* key;
  QTemporaryDir dir;
  QString iniDir, updateDir;
  ScriptedUiService ui;
  // Makes ui the UI service while this test object lives.
  UiServiceGuard guard{&ui};
  // Built per test after SetUpTestSuite has created key, so the suite's key is the trusted update
  // key during each test.
  ScopedUpdateKeyForTests trust{key->publicKey()};
  QList<QStringList> started;
  QList<QUrl> opened;
  desk::ProgramStarter previousStarter;
  desk::DesktopOpener previousOpener;
};

}  // namespace vz::test
