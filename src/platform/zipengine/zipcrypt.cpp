/*
 * Seeds three keys from the password through update; checkHeader decrypts a 12-byte header, which
 * advances the keys, and compares only its last byte.
 */
#include "platform/zipengine/zipcrypt.h"

#include <zlib.h>

namespace vz::zipengine {

static inline uint32_t crcByte(uint32_t crc, uint8_t c) {
  static const z_crc_t* table = get_crc_table();
  return table[(crc ^ c) & 0xFF] ^ (crc >> 8);
}

ZipCrypt::ZipCrypt(const QByteArray& password) : m_k{305419896u, 591751049u, 878082192u} {
  for (char c : password) update(static_cast<uint8_t>(c));
}

void ZipCrypt::update(uint8_t c) {
  m_k[0] = crcByte(m_k[0], c);
  m_k[1] = (m_k[1] + (m_k[0] & 0xFF)) * 134775813u + 1;
  m_k[2] = crcByte(m_k[2], static_cast<uint8_t>(m_k[1] >> 24));
}

bool ZipCrypt::checkHeader(const char* header12, uint8_t check) {
  uint8_t last = 0;
  // All twelve bytes must pass through decrypt so the keys are ready for the data that follows.
  for (int i = 0; i < 12; ++i) last = decrypt(static_cast<uint8_t>(header12[i]));
  return last == check;
}

}  // namespace vz::zipengine
