/*
 * Moves the position of an open handle with lseek, where origin 1 means the current position, 2
 * the end and any other value the start, and reads the position back through the same call.
 */
#include "util/utlfilebin64.h"

#include <unistd.h>

namespace vz {

qint64 UtlFileBin64::seek64(qint64 offset, int origin) {
  if (!isOpen()) {
    setError(kErrClosed);
    return 0;
  }
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  const off_t pos = ::lseek(m_handle, offset, whence);
  if (pos < 0) {
    setError(kErrSeek);
    return -1;
  }
  return pos;
}

qint64 UtlFileBin64::tell() {
  if (!isOpen()) {
    setError(kErrClosed);
    return 0;
  }
  return ftell64();
}

}  // namespace vz
