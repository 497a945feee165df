/*
 * Opens WIN.INI in the common application data folder and reads integers as unsigned.
 */
#include "util/utlwininifile.h"

#include "platform/base/paths.h"

namespace vz {

UtlWinIniFile::UtlWinIniFile() : UtlIniFile(commonAppDataFolder() + QStringLiteral("/WIN.INI")) {}

std::uint32_t UtlWinIniFile::getInt(const QString& section, const QString& key, std::uint32_t defaultValue) const {
  if (!readRaw(section, key)) return defaultValue;
  // A negative value wraps in the cast: -1 becomes 4294967295.
  return static_cast<std::uint32_t>(UtlIniFile::getInt(section, key, 0));
}

}  // namespace vz
