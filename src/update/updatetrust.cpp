/*
 * Checks a downloaded update against a signed manifest. load reads manifest.inf and manifest.sig
 * within size limits. verify checks the Ed25519 signature over the exact manifest bytes with
 * libsodium before parsing any line. matches then compares a file's size and SHA-256 with its
 * entry. The public key is the built-in one unless a ScopedUpdateKeyForTests has replaced it for
 * its lifetime.
 */
#include "update/updatetrust.h"

#include <sodium.h>

#include <QFile>
#include <QFileInfo>

#include "update/updateinfo.h"

namespace vz {
namespace {

// The maker's update signing key (public half).
constexpr unsigned char kBuiltInKey[crypto_sign_PUBLICKEYBYTES] = {
    0x58, 0xf6, 0x27, 0xa8, 0x6d, 0x00, 0xc6, 0x19, 0x12, 0xc7, 0x02, 0xa3, 0xeb, 0x46, 0x2d, 0x82,
    0x1b, 0x72, 0x4d, 0x28, 0x88, 0x1e, 0xbd, 0x7b, 0x86, 0x14, 0x30, 0x3f, 0x90, 0xfd, 0xaa, 0x1d};

// Empty unless a test scope has set a key; updatePublicKey falls back to the built-in key while it
// is empty.
QByteArray& testKey() {
  static QByteArray key;
  return key;
}

bool sodiumReady() {
  // sodium_init runs only once. If it fails, every verify and every hash returns nothing.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit) {
  QFile file(path);
  // Files over the limit are rejected before reading: 1 MiB for the manifest, 4096 bytes for the
  // signature.
  if (!file.open(QIODevice::ReadOnly) || file.size() > limit) return std::nullopt;
  return file.readAll();
}

}  // namespace

QByteArray updatePublicKey() {
  if (!testKey().isEmpty()) return testKey();
  return QByteArray(reinterpret_cast<const char*>(kBuiltInKey), sizeof kBuiltInKey);
}

// The previous key is kept and restored on destruction, so nested scopes unwind in order.
ScopedUpdateKeyForTests::ScopedUpdateKeyForTests(const QByteArray& publicKey) : m_previous(testKey()) {
  testKey() = publicKey;
}

ScopedUpdateKeyForTests::~ScopedUpdateKeyForTests() { testKey() = m_previous; }

std::optional<UpdateManifest> UpdateManifest::verify(const QByteArray& manifest, const QByteArray& signature) {
  if (!sodiumReady()) return std::nullopt;
  const QByteArray key = updatePublicKey();
  // A base64 error yields an empty array, which then fails the length check.
  const QByteArray sig = QByteArray::fromBase64(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (key.size() != crypto_sign_PUBLICKEYBYTES || sig.size() != crypto_sign_BYTES) return std::nullopt;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                  reinterpret_cast<const unsigned char*>(manifest.constData()),
                                  static_cast<unsigned long long>(manifest.size()),
                                  reinterpret_cast<const unsigned char*>(key.constData())) != 0)
    return std::nullopt;
  UpdateManifest result;
  // Lines are trimmed, so CRLF endings and blank lines pass. One bad line rejects the whole
  // manifest: a wrong field count, a negative or non-numeric size, a hash not 32 bytes long, a
  // name that is not plain, or a repeated name.
  for (QByteArray line : manifest.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty()) continue;
    const QList<QByteArray> parts = line.split(';');
    if (parts.size() != 3) return std::nullopt;
    const QString name = QString::fromLatin1(parts[0].trimmed());
    bool ok = false;
    const qint64 size = parts[1].trimmed().toLongLong(&ok);
    const QByteArray hash = QByteArray::fromHex(parts[2].trimmed());
    if (!ok || size < 0 || hash.size() != crypto_hash_sha256_BYTES || !isPlainFileName(name) || result.contains(name))
      return std::nullopt;
    result.m_entries.insert(name, ManifestEntry{size, hash});
  }
  return result;
}

std::optional<UpdateManifest> UpdateManifest::load(const QString& folder) {
  const std::optional<QByteArray> manifest = readSmallFile(folder + kManifestName, 1 << 20);
  const std::optional<QByteArray> signature = readSmallFile(folder + kSignatureName, 4096);
  if (!manifest || !signature) return std::nullopt;
  return verify(*manifest, *signature);
}

bool UpdateManifest::matches(const QString& name, const QString& path) const {
  const auto it = m_entries.constFind(name);
  if (it == m_entries.constEnd()) return false;
  // The size is compared first, so a file of the wrong length is never hashed.
  if (QFileInfo(path).size() != it->size) return false;
  const QByteArray hash = sha256OfFile(path);
  // An unreadable file gives an empty hash and fails. sodium_memcmp compares in constant time.
  return !hash.isEmpty() && sodium_memcmp(hash.constData(), it->sha256.constData(), size_t(hash.size())) == 0;
}

QByteArray sha256OfFile(const QString& path) {
  if (!sodiumReady()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  // The file is hashed in 64 KiB blocks, so it is never read whole. A read error gives an empty
  // result.
  QByteArray block(64 * 1024, Qt::Uninitialized);
  for (;;) {
    const qint64 n = file.read(block.data(), block.size());
    if (n < 0) return {};
    if (n == 0) break;
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(block.constData()),
                              static_cast<unsigned long long>(n));
  }
  QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
  crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

}  // namespace vz
