#pragma once

#include <functional>

namespace vz {

// The update check: fetches the server's "version.inf" as "CheckUpdate.inf" into the update
// directory and, when it names a newer version than the program's, offers the update wizard
// (`startWizard`). At the start (`atStart`) it speaks only about a newer version; from the menu it
// also says when the program is current or no version came back. No server: no message.
void checkUpdate(bool atStart, const std::function<void()>& startWizard);

}  // namespace vz
