#pragma once

#include <cstdint>

#include "platform/zipengine/zipdllparams.h"

namespace vz::zipengine {

// The adding and deleting engine (over libzip). Result: the number of files added or deleted.
uint32_t zipDllExec(const ZipParams& params);
uint32_t getZipDllVersion();

}  // namespace vz::zipengine
