#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/date.h"

namespace vz {

// One entry of an archive's central directory, read-only once built.
class UtlZipDirEntry {
 public:
  // `header42`: the 42 bytes that follow a central header's signature.
  UtlZipDirEntry(const unsigned char* header42, QString fileName, QString fileComment);

  uint16_t version() const { return m_version; }
  uint16_t flag() const { return m_flag; }
  uint16_t compressionMethod() const { return m_method; }
  int32_t dateTime() const { return m_dateTime; }
  QString fileTime() const;
  Date fileDate() const;
  int32_t crc32() const { return m_crc; }
  int32_t compressedSize() const { return m_compressed; }
  int32_t uncompressedSize() const { return m_uncompressed; }
  uint16_t fileNameLength() const { return m_nameLength; }
  uint16_t extraFieldLength() const { return m_extraLength; }
  uint16_t commentLength() const { return m_commentLength; }
  uint16_t startOnDisk() const { return m_startDisk; }
  uint16_t intFileAttrib() const { return m_intAttrib; }
  uint32_t extFileAttrib() const { return m_extAttrib; }
  uint32_t localHeaderOffset() const { return m_localOffset; }
  QString attributes() const;
  bool crypted() const { return m_flag & 1; }
  int ratio() const;
  const QString& fileName() const { return m_fileName; }
  const QString& fileComment() const { return m_fileComment; }

 private:
  uint16_t m_version, m_flag, m_method;
  int32_t m_dateTime, m_crc, m_compressed, m_uncompressed;
  uint16_t m_nameLength, m_extraLength, m_commentLength, m_startDisk, m_intAttrib;
  uint32_t m_extAttrib, m_localOffset;
  QString m_fileName, m_fileComment;
};

// "HH:MM:SS" of a DOS time word (no range check).
QString utlDosTimeToString(uint16_t dosTime);
// The date of a DOS date word; the empty date when it is no calendar date.
Date utlDosDateToDate(uint16_t dosDate);

}  // namespace vz
