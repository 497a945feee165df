#pragma once

#include <functional>

namespace vz::db {

// The program's one way to wait for a record or file lock that someone else holds for a write or
// a short check: `take` is tried again every 25 ms until it succeeds or the wait time (about a
// second) has passed. False when it was still refused then; the caller tells the user.
[[nodiscard]] bool retryLock(const std::function<bool()>& take);

// The wait time in milliseconds (default 1,000).
int lockRetryTime();
void setLockRetryTime(int ms);

}  // namespace vz::db
