#pragma once

#include <sodium.h>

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

namespace vz::test {

// A signing key made by the test; the program trusts it while a ScopedUpdateKeyForTests lives.
struct TestKey {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  TestKey() {
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
  }
  QByteArray publicKey() const { return QByteArray(reinterpret_cast<const char*>(pk), sizeof pk); }
  QByteArray sign(const QByteArray& message) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()), sk);
    return QByteArray(reinterpret_cast<const char*>(sig), sizeof sig).toBase64();
  }
};

inline QByteArray manifestLine(const QString& name, const QByteArray& bytes) {
  return name.toLatin1() + ';' + QByteArray::number(bytes.size()) + ';' +
         QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n';
}

// An update as the maker publishes it: description files, the files, a signed manifest.
struct PublishedUpdate {
  QString version = QStringLiteral("4.1.007");
  QMap<QString, QByteArray> files;
  QMap<QString, QByteArray> served;  // what the server hands out (files and the description)

  QByteArray versionInf() const {
    return "[VersionInfo]\r\nThisVersion=" + version.toLatin1() + "\r\nMinRequired=4.1.000\r\nFehler behoben.\r\n";
  }
  QByteArray fileList() const {
    QByteArray list;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
      list += it.key().toLatin1() + ';' + QByteArray::number(it.value().size()) + "\r\n";
    return list;
  }
  QByteArray manifest() const {
    QByteArray m = manifestLine(QStringLiteral("version.inf"), versionInf()) +
                   manifestLine(QStringLiteral("filelist.inf"), fileList());
    for (auto it = files.cbegin(); it != files.cend(); ++it) m += manifestLine(it.key(), it.value());
    return m;
  }
  // Fills `served` from the parts, signed with `key`.
  void sign(const TestKey& key) {
    served = files;
    served.insert(QStringLiteral("version.inf"), versionInf());
    served.insert(QStringLiteral("filelist.inf"), fileList());
    served.insert(QStringLiteral("manifest.inf"), manifest());
    served.insert(QStringLiteral("manifest.sig"), key.sign(manifest()));
  }
};

// A school with its settings and update directories, a test server with the update folder
// /files/, a scripted UI and a recording program starter.
class UpdateEnv : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) qunsetenv(v);
    server = new HttpsServer;
    key = new TestKey;
    setUpdateCaFileForTests(server->caFile());
  }
  static void TearDownTestSuite() {
    setUpdateCaFileForTests({});
    delete server;
    delete key;
  }

  void SetUp() override {
    ASSERT_TRUE(server->running());
    QDir(server->docroot()).removeRecursively();
    QDir().mkpath(server->docroot());
    iniDir = dir.path() + QStringLiteral("/ini/");
    updateDir = dir.path() + QStringLiteral("/data/Update/");
    QDir().mkpath(iniDir);
    QDir().mkpath(updateDir);
    setGlobal(Symbol(QStringLiteral("CINIPFAD")), iniDir);
    setGlobal(Symbol(QStringLiteral("CUPDATEPFAD")), updateDir);
    setGlobal(Symbol(QStringLiteral("CPRGPFAD")), dir.path() + QStringLiteral("/prg/"));
    setGlobal(Symbol(QStringLiteral("QXVERSION")), QStringLiteral("4.1.006"));
    setGlobal(Symbol(QStringLiteral("IEVERSION")), 9);
    setting(QStringLiteral("Adresse"), server->url(QStringLiteral("/files/")));
    setting(QStringLiteral("Verbindungszeit"), QStringLiteral("2"));
    setting(QStringLiteral("Wartezeit"), QStringLiteral("1"));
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
  QStringList messageTexts() const {
    QStringList out;
    for (const MessageRequest& m : ui.messages()) out << m.caption + QStringLiteral(": ") + m.text;
    return out;
  }

  static HttpsServer* server;
  static TestKey* key;
  QTemporaryDir dir;
  QString iniDir, updateDir;
  ScriptedUiService ui;
  UiServiceGuard guard{&ui};
  ScopedUpdateKeyForTests trust{key->publicKey()};
  QList<QStringList> started;
  QList<QUrl> opened;
  desk::ProgramStarter previousStarter;
  desk::DesktopOpener previousOpener;
};

}  // namespace vz::test
