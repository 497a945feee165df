#pragma once

#include <QString>
#include <functional>

#include "core/myapp.h"

namespace vz {

// Plugs the users subsystem into the start: the password store and check, the first password,
// the workstation log-on and the count. `writeLogOn` is the workstation log table's log-on record.
void addUserHooks(StartHooks& hooks, std::function<void(const QString& user)> writeLogOn = {});

}  // namespace vz
