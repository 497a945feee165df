// Compiled into every test program that links the volume list: the drives the program may
// choose by default are only the home, which main() put into the program's own folder
// (support/ownfolders.h), so that no default takes a disk of the machine. Tests that want other
// drives install their own provider and put this one back.
#include "platform/desk/volumes.h"

namespace {

const bool ownDrives = [] {
  vz::desk::setVolumeProvider([] {
    vz::desk::VolumeSources sources;
    sources.mountInfo = QStringLiteral("/dev/null");
    sources.byUuid = QStringLiteral("/dev/null");
    sources.sysBlock = QStringLiteral("/dev/null");
    return vz::desk::listVolumes(sources);
  });
  return true;
}();

}  // namespace
