#pragma once

namespace vz::gui {
class CommandRegistry;
}

namespace vz::users {

// The log-off at the exit ("LOGAUS", "ABMELDUNG" with its backup offer), the password change
// "NEUPASSWORT", and the windows of the password dialogs.
void registerCommands(gui::CommandRegistry& registry);

}  // namespace vz::users
