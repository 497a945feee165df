#pragma once

#include <QString>

namespace vz {

// The German words for a system error number (errno), for the end of a box: the C library's own
// text follows the system's language and is English on most installations.
QString systemErrorText(int err);

}  // namespace vz
