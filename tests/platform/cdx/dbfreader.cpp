/*
 * Loads a whole dBASE table into memory and maps field names to byte ranges inside its
 * fixed-length records, so tests read raw field bytes without the engine.
 */
#include "dbfreader.h"

#include <stdexcept>

#include "support/testsupport.h"

namespace vz::test {

DbfReader::DbfReader(const QString& path) : m_data(readFile(path)) {
  const DbfHeader header = dbfHeader(m_data);
  m_count = static_cast<int>(header.recordCount);
  m_headerLength = header.headerLength;
  m_recordLength = header.recordLength;
  const char* d = m_data.constData();
  int offset = 1;  // behind the deletion flag
  // Descriptors are 32 bytes each from byte 32 until a carriage return or the header's end; name
  // in the first 11 bytes, length at byte 16.
  for (int pos = 32; pos + 32 <= m_headerLength && d[pos] != '\r'; pos += 32) {
    Field f;
    f.name = QByteArray(d + pos, 11);
    f.name.truncate(f.name.indexOf('\0') < 0 ? 11 : f.name.indexOf('\0'));
    f.offset = offset;
    f.length = static_cast<unsigned char>(d[pos + 16]);
    offset += f.length;
    m_fields.push_back(f);
  }
  // Rejects a file too short for its counted records.
  if (m_headerLength + static_cast<qsizetype>(m_count) * m_recordLength > m_data.size())
    throw std::runtime_error("short table file");
}

const char* DbfReader::record(int recno) const {
  // No range check: recno must lie in 1..recordCount.
  return m_data.constData() + m_headerLength + static_cast<qsizetype>(recno - 1) * m_recordLength;
}

QByteArray DbfReader::field(int recno, const char* name) const {
  for (const Field& f : m_fields)
    if (f.name == name) return QByteArray(record(recno) + f.offset, f.length);
  throw std::runtime_error(std::string("no field ") + name);
}

bool DbfReader::deleted(int recno) const { return record(recno)[0] == '*'; }

}  // namespace vz::test
