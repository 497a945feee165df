#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vz::zipengine {

enum class NameVerdict {
  Ok,
  Empty,
  Nul,        // a NUL byte inside the stored name
  Absolute,   // begins with "/" or "\"
  Drive,      // a drive prefix such as "C:"
  ParentRef,  // a ".." component
  Link,       // stored as a symbolic link
  Device,     // stored as a device, pipe or socket
};

// Checks a stored entry name (and the file type its attributes carry) before anything is written.
// `name` is the raw stored name; separators may be "/" or "\".
NameVerdict checkEntryName(const QByteArray& name, uint8_t hostSystem, uint32_t externalAttributes);
QString verdictText(NameVerdict v);

}  // namespace vz::zipengine

namespace vz::zipengine {

// The text of a stored name or comment: UTF-8 when the entry says so (flag bit 11), the DOS code
// page (CP850) for archives made on FAT, HPFS or NTFS hosts, otherwise UTF-8 when the bytes are
// valid UTF-8 and Windows-1252 when not.
QString storedText(const QByteArray& raw, uint8_t hostSystem, uint16_t flags);

}  // namespace vz::zipengine
