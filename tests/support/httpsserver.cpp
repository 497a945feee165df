#include "support/httpsserver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/testsupport.h"

namespace vz::test {

HttpsServer::HttpsServer() {
  // The docroot must exist before the server is given it.
  QDir().mkpath(docroot());
  const QString key = m_dir.path() + QStringLiteral("/key.pem");
  const ProgramRun made =
      runProgram(QStringLiteral("openssl"),
                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                  QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                  QStringLiteral("-keyout"), key, QStringLiteral("-out"), caFile(), QStringLiteral("-days"),
                  QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                  QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")},
                 20000);
  if (!made.ok) {
    ADD_FAILURE() << "openssl could not make a certificate";
    // m_process stays null here, so the destructor has nothing to stop.
    return;
  }
  m_process = std::make_unique<QProcess>();
  m_process->setProcessChannelMode(QProcess::SeparateChannels);
  m_process->start(QStringLiteral("python3"),
                   {QStringLiteral(VZ_SUPPORT_DIR "/httpsserver.py"), docroot(), caFile(), key, QStringLiteral("60")});
  // The server prints its port once it listens, so readable output means it is ready.
  if (!m_process->waitForStarted(60000) || !m_process->waitForReadyRead(60000)) {
    ADD_FAILURE() << "the test server did not start: " << m_process->readAllStandardError().toStdString();
    return;
  }
  // A line that is not a number gives 0, which leaves running() false.
  m_port = m_process->readLine().trimmed().toInt();
}

HttpsServer::~HttpsServer() {
  if (!m_process) return;
  m_process->closeWriteChannel();  // the server ends when its stdin closes
  // If the server has not ended within 3 s, it is killed.
  if (!m_process->waitForFinished(3000)) {
    m_process->kill();
    m_process->waitForFinished(3000);
  }
}

QString HttpsServer::url(const QString& path) const {
  return QStringLiteral("https://127.0.0.1:%1").arg(m_port) + path;
}

void HttpsServer::putFile(const QString& name, const QByteArray& bytes) const { writeFile(docroot() + name, bytes); }

}  // namespace vz::test
