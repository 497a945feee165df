/*
 * Retries a lock-taking callback every 25 ms until a shared, atomically stored wait time runs out.
 */
#include "platform/db/lockretry.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>

namespace vz::db {

namespace {
constexpr int kLockRetryPauseMs = 25;
std::atomic<int> g_lockRetryTime{1000};
}  // namespace

bool retryLock(const std::function<bool()>& take) {
  if (take()) return true;
  const QDeadlineTimer deadline(g_lockRetryTime.load());
  while (!deadline.hasExpired()) {
    QThread::msleep(kLockRetryPauseMs);
    if (take()) return true;
  }
  return false;
}

int lockRetryTime() { return g_lockRetryTime.load(); }

// Clamped at 0, which gives one attempt and no retry; a negative time would make QDeadlineTimer
// never expire.
void setLockRetryTime(int ms) { g_lockRetryTime.store(ms < 0 ? 0 : ms); }

}  // namespace vz::db
