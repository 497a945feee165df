#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace vz {

// One running program per school. The first start of a school holds a lock on a file in the
// school's settings directory for as long as it runs, and listens on a local socket named after
// the school; a second start of the same school finds the lock taken, asks the first through the
// socket to bring its window to the front, and ends. Different schools run side by side. The lock
// is the kernel's, so a crashed program leaves nothing behind that blocks the next start.
class InstanceGuard : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    Alone,        // this is the school's only start; the guard keeps the lock until destroyed
    Raised,       // another start of the school runs and was asked to come to the front
    Unreachable,  // another start holds the lock but does not answer
  };

  explicit InstanceGuard(QObject* parent = nullptr);
  ~InstanceGuard() override;
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  Outcome acquire(const QString& settingsDirectory, const QString& school);
  // Called (from the event loop) each time a later start of the school asks for the window.
  void setRaiseHandler(std::function<void()> handler) { m_onRaise = std::move(handler); }

  // The socket name: the school and a digest of the user and the settings directory, so that
  // product roots and users do not meet.
  static QString serverName(const QString& settingsDirectory, const QString& school);

 private:
  bool listen(const QString& name, bool removeStale);
  void onNewConnection();

  int m_lockFd = -1;
  QLocalServer* m_server = nullptr;
  std::function<void()> m_onRaise;
};

}  // namespace vz
