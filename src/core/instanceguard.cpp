#include "core/instanceguard.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>

#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"

namespace vz {
namespace {

constexpr char kRaise[] = "RAISE\n";
constexpr int kAnswerWaitMs = 2000;  // a first start may be between taking the lock and listening

// Asks the running start to come to the front; true when the request was delivered. No wait
// goes past the deadline.
bool askToRaise(const QString& name, const QDeadlineTimer& deadline = QDeadlineTimer(1500)) {
  const auto left = [&](int most) { return int(std::clamp<qint64>(deadline.remainingTime(), 1, most)); };
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(left(500))) return false;
  const qint64 length = static_cast<qint64>(sizeof(kRaise) - 1);
  const bool sent = socket.write(kRaise, length) == length && socket.waitForBytesWritten(left(1000));
  socket.disconnectFromServer();
  return sent;
}

}  // namespace

InstanceGuard::InstanceGuard(QObject* parent) : QObject(parent) {}

InstanceGuard::~InstanceGuard() {
  if (m_server) m_server->close();
  if (m_lockFd >= 0) ::close(m_lockFd);
}

QString InstanceGuard::serverName(const QString& settingsDirectory, const QString& school) {
  const QByteArray who = QByteArray::number(static_cast<qulonglong>(::getuid())) + ':' +
                         QFile::encodeName(resolvePath(checkPath(settingsDirectory)));
  const QByteArray digest = QCryptographicHash::hash(who, QCryptographicHash::Sha256).toHex().left(16);
  const QString name = QStringLiteral("vuzire-") + school + QLatin1Char('-') + QString::fromLatin1(digest);
  // A socket's path holds at most 107 bytes: below a long temporary folder it lies in /tmp.
  if (QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name).size() < 100) return name;
  return QStringLiteral("/tmp/") + name;
}

InstanceGuard::Outcome InstanceGuard::acquire(const QString& settingsDirectory, const QString& school) {
  const QString name = serverName(settingsDirectory, school);
  const QString lockPath = resolvePath(checkPath(settingsDirectory)) + QStringLiteral(".instance.lck");
  const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) {
      m_lockFd = fd;
      // Holding the lock, any socket of that name is a leftover of a crashed start.
      listen(name, true);
      return Outcome::Alone;
    }
    ::close(fd);
    const QDeadlineTimer deadline(kAnswerWaitMs);
    do {
      if (askToRaise(name, deadline)) return Outcome::Raised;
      QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 0, 50)));
    } while (!deadline.hasExpired());
    return Outcome::Unreachable;
  }
  // No lock file possible (a read-only settings directory): the socket alone tells.
  if (askToRaise(name)) return Outcome::Raised;
  listen(name, true);
  return Outcome::Alone;
}

bool InstanceGuard::listen(const QString& name, bool removeStale) {
  delete m_server;
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::onNewConnection);
  if (m_server->listen(name)) return true;
  if (!removeStale || m_server->serverError() != QAbstractSocket::AddressInUseError) return false;
  QLocalServer::removeServer(name);
  return m_server->listen(name);
}

void InstanceGuard::onNewConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto handle = [this, socket] {
      // Only the one short request is understood; anything else is dropped.
      if (socket->bytesAvailable() > 64) {
        socket->abort();
        return;
      }
      if (!socket->canReadLine()) return;
      const QByteArray line = socket->readLine(64);
      socket->disconnectFromServer();
      if (line == kRaise && m_onRaise) m_onRaise();
    };
    connect(socket, &QLocalSocket::readyRead, this, handle);
    // The request may have arrived with the connection.
    QTimer::singleShot(0, socket, handle);
  }
}

}  // namespace vz
