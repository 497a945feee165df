#pragma once

#include <sodium.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QMap>
#include <QString>
#include <gtest/gtest.h>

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

}  // namespace vz::test
