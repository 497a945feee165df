#pragma once

#include <functional>

#include "update/updatesettings.h"

namespace vz {

// The update check: fetches the server's "version.inf" as "CheckUpdate.inf" into the update
// directory and, when it names a newer version than the program's, offers the update wizard
// (`startWizard`). At the start (`atStart`) it speaks only about a newer version; from the menu it
// also says when the program is current, no version came back or no server answered.
void checkUpdate(bool atStart, const std::function<void()>& startWizard);

// The one box of the menu's check and of the wizard when the update server does not answer.
void alertUpdateServerUnreachable(const UpdateSettings& settings);

}  // namespace vz
