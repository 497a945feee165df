#pragma once

#include <cstdint>

#include "util/utlinifile.h"

namespace vz {

// The desktop's profile file "WIN.INI"; it lives in the common application data folder, since
// there is no Windows directory here.
class UtlWinIniFile : public UtlIniFile {
 public:
  UtlWinIniFile();

  // The number at the start of the value, unsigned; the default for a missing key.
  std::uint32_t getInt(const QString& section, const QString& key, std::uint32_t defaultValue = 0) const;
};

}  // namespace vz
