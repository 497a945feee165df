#pragma once

#include <QString>
#include <cstdint>

namespace vz {

// Version of a library already loaded into the process, asked through its exported
// "DllGetVersion" (a 20-byte record: size, major, minor, build, platform). Libraries that are not
// loaded or have no such export leave the numbers as they were (0 for a new object). Nothing is
// loaded by asking.
class WinDllVersion {
 public:
  explicit WinDllVersion(const QString& dllName = QString());

  QString dll() const { return m_dllName; }
  void setDll(const QString& dllName);

  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t build = 0;
  std::uint32_t platformId = 0;

  // The platform field says Windows NT (2).
  bool isWinNt() const { return platformId == 2; }

 private:
  QString m_dllName;
};

}  // namespace vz
