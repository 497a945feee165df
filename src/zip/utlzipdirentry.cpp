/*
 * Decodes one central-directory header from fixed little-endian offsets into fields, and derives
 * display values from them: time and date from the packed DOS stamp, attribute letters from the
 * external attributes, and the space saved as a percentage.
 */
#include "zip/utlzipdirentry.h"

#include <cmath>

#include "platform/zipengine/zipformat.h"

namespace vz {

using zipengine::le16;
using zipengine::le32;

UtlZipDirEntry::UtlZipDirEntry(const unsigned char* h, QString fileName, QString fileComment)
    : m_version(le16(h + 2)),
      m_flag(le16(h + 4)),
      m_method(le16(h + 6)),
      m_dateTime(static_cast<int32_t>(le32(h + 8))),
      m_crc(static_cast<int32_t>(le32(h + 12))),
      m_compressed(static_cast<int32_t>(le32(h + 16))),
      m_uncompressed(static_cast<int32_t>(le32(h + 20))),
      m_nameLength(le16(h + 24)),
      m_extraLength(le16(h + 26)),
      m_commentLength(le16(h + 28)),
      m_startDisk(le16(h + 30)),
      m_intAttrib(le16(h + 32)),
      m_extAttrib(le32(h + 34)),
      m_localOffset(le32(h + 38)),
      m_fileName(std::move(fileName)),
      m_fileComment(std::move(fileComment)) {}

// The low 16 bits of the stamp hold the time, the high 16 bits the date.
QString UtlZipDirEntry::fileTime() const { return utlDosTimeToString(static_cast<uint16_t>(m_dateTime & 0xFFFF)); }

Date UtlZipDirEntry::fileDate() const {
  return utlDosDateToDate(static_cast<uint16_t>((static_cast<uint32_t>(m_dateTime) >> 16) & 0xFFFF));
}

QString UtlZipDirEntry::attributes() const {
  QString a;
  if (m_extAttrib & 0x01) a += QLatin1Char('R');
  if (m_extAttrib & 0x02) a += QLatin1Char('H');
  if (m_extAttrib & 0x04) a += QLatin1Char('S');
  if (m_extAttrib & 0x20) a += QLatin1Char('A');
  return a;
}

// Truncated percent saved: 1000 bytes packed to 250 gives 75; a zero uncompressed size divides by
// 1 instead.
int UtlZipDirEntry::ratio() const {
  const double u = std::max<double>(m_uncompressed, 1);
  return static_cast<int>(std::trunc((1.0 - m_compressed / u) * 100.0));
}

// Hours sit in bits 11–15, minutes in bits 5–10, and seconds in bits 0–4 stored halved, so 0 to
// 62.
QString utlDosTimeToString(uint16_t t) {
  return QStringLiteral("%1:%2:%3")
      .arg(t >> 11, 2, 10, QLatin1Char('0'))
      .arg((t >> 5) & 0x3F, 2, 10, QLatin1Char('0'))
      .arg((t & 0x1F) * 2, 2, 10, QLatin1Char('0'));
}

Date utlDosDateToDate(uint16_t d) {
  // The year counts from 1980 in bits 9–15, the month sits in bits 5–8 and the day in bits 0–4.
  const int y = (d >> 9) + 1980, m = (d >> 5) & 0x0F, day = d & 0x1F;
  if (!Date::isValidYmd(y, m, day)) return Date();
  return Date::fromYmd(y, m, day);
}

}  // namespace vz
