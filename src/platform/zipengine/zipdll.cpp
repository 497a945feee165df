#include "platform/zipengine/zipdll.h"

namespace vz::zipengine {

uint32_t getZipDllVersion() { return kZipEngineVersion; }

uint32_t zipDllExec(const ZipParams&) { return 0; }

}  // namespace vz::zipengine
