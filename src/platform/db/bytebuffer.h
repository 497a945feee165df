#pragma once

#include <QByteArray>
#include <cstring>

namespace vz::db {

// Sets `to` to the `length` bytes at `from`. Its own buffer is reused when nobody shares it and
// it has that length already: walks, seeks and leaf writes do this on every step.
inline void assignBytes(QByteArray& to, const char* from, qsizetype length) {
  if (to.size() == length && to.isDetached())
    std::memcpy(to.data(), from, static_cast<std::size_t>(length));
  else
    to = QByteArray(from, length);
}

}  // namespace vz::db
