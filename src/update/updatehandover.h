#pragma once

namespace vz {

// The start's hand-over to the update installer: when the update directory holds a
// "version.inf" of a newer version and the administrator has configured an installer command,
// the update is checked once more against its signed manifest; a good one is announced and the
// command started with the update directory as its last argument. True when the program must end
// now. A downloaded program is never started.
bool updateHandOver();

}  // namespace vz
