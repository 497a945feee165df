/*
 * Reads a library's version by finding an already loaded library with dlopen and RTLD_NOLOAD,
 * calling its exported DllGetVersion with a size-prefixed record, and copying the four numbers
 * into the public fields only when that call returns 0.
 */
#include "util/windllversion.h"

#include <dlfcn.h>

#include <QFile>

namespace vz {
namespace {

struct VersionRecord {
  std::uint32_t size;
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t build;
  std::uint32_t platform;
};
static_assert(sizeof(VersionRecord) == 20);

using GetVersion = int (*)(VersionRecord*);

}  // namespace

WinDllVersion::WinDllVersion(const QString& dllName) { setDll(dllName); }

void WinDllVersion::setDll(const QString& dllName) {
  m_dllName = dllName;
  if (dllName.isEmpty()) return;
  // RTLD_NOLOAD: only a library that is loaded already; asking never loads code.
  void* handle = ::dlopen(QFile::encodeName(dllName).constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return;
  if (auto fn = reinterpret_cast<GetVersion>(::dlsym(handle, "DllGetVersion"))) {
    // The first field carries the record's own size, 20, which the static_assert above pins.
    VersionRecord r{20, 0, 0, 0, 0};
    if (fn(&r) == 0) {
      majorVersion = r.major;
      minorVersion = r.minor;
      build = r.build;
      platformId = r.platform;
    }
  }
  ::dlclose(handle);
}

}  // namespace vz
