#pragma once

#include "util/utlfilebin.h"

namespace vz {

// The binary file whose moves report a refused position as kErrSeek and -1 and leave the error
// code alone on success. Positions and offsets are 64-bit throughout, so archives beyond 4 GiB
// are positioned and measured right.
class UtlFileBin64 : public UtlFileBin {
 public:
  using UtlFileBin::UtlFileBin;

  // Moves to offset from origin (0 start, 1 current, 2 end); the new position, -1 when refused.
  qint64 seek64(qint64 offset, int origin);
  qint64 seek(qint64 offset, int origin) override { return seek64(offset, origin); }
  qint64 ftell64() { return seek64(0, 1); }
  qint64 tell() override;

  // The largest signed 32-bit number.
  static constexpr qint64 i64Exp() { return 2147483647; }
};

}  // namespace vz
