#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vz::test {

// A local HTTPS server for network tests (tests/support/httpsserver.py on 127.0.0.1), with a key
// and self-signed certificate made for it. It serves the files of docroot() under /files/ and
// a few misbehaving addresses: /status/<code>, /redirect/<path>, /redirect-http, /slow, /stall,
// /silent, /truncated. It ends with this object, or by itself after a minute.
class HttpsServer {
 public:
  HttpsServer();
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  bool running() const { return m_port > 0; }
  QString docroot() const { return m_dir.path() + QStringLiteral("/docroot/"); }
  QString caFile() const { return m_dir.path() + QStringLiteral("/cert.pem"); }
  // "https://127.0.0.1:<port>" + path.
  QString url(const QString& path) const;
  void putFile(const QString& name, const QByteArray& bytes) const;

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<QProcess> m_process;
  int m_port = 0;
};

}  // namespace vz::test
