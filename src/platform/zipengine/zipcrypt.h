#pragma once

#include <QByteArray>
#include <cstdint>

namespace vz::zipengine {

// The traditional zip encryption: three keys stirred by the password and by every plain byte.
// Weak by today's measure; read because existing archives use it.
class ZipCrypt {
 public:
  explicit ZipCrypt(const QByteArray& password);
  uint8_t decrypt(uint8_t c) {
    const uint8_t p = c ^ streamByte();
    update(p);
    return p;
  }
  uint8_t encrypt(uint8_t p) {
    const uint8_t c = p ^ streamByte();
    update(p);
    return c;
  }
  void decrypt(char* data, int64_t n) {
    for (int64_t i = 0; i < n; ++i) data[i] = static_cast<char>(decrypt(static_cast<uint8_t>(data[i])));
  }
  void encrypt(char* data, int64_t n) {
    for (int64_t i = 0; i < n; ++i) data[i] = static_cast<char>(encrypt(static_cast<uint8_t>(data[i])));
  }
  // Decrypts the 12-byte header; true when its last byte matches `check` (the high byte of the
  // CRC, or of the DOS time when the sizes follow the data).
  bool checkHeader(const char* header12, uint8_t check);

 private:
  uint8_t streamByte() const {
    const uint32_t t = (m_k[2] | 2) & 0xFFFF;
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
  }
  void update(uint8_t c);
  uint32_t m_k[3];
};

}  // namespace vz::zipengine
