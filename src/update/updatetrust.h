#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace vz {

// The signed list of an update's files. The server's update folder holds "manifest.inf" (one line
// per file: name;size;SHA-256 in hex) and "manifest.sig" (the Ed25519 signature of the manifest's
// exact bytes, base64). Only the key built into the program (or a test's key) is trusted; the
// signing key never leaves the maker.
struct ManifestEntry {
  qint64 size = 0;
  QByteArray sha256;  // 32 bytes
};

class UpdateManifest {
 public:
  static inline const QString kManifestName = QStringLiteral("manifest.inf");
  static inline const QString kSignatureName = QStringLiteral("manifest.sig");

  // The manifest when the signature is good and every line is well formed; nullopt otherwise.
  static std::optional<UpdateManifest> verify(const QByteArray& manifest, const QByteArray& signature);
  // Reads both files from `folder` (ending in "/") and verifies them.
  static std::optional<UpdateManifest> load(const QString& folder);

  bool contains(const QString& name) const { return m_entries.contains(name); }
  const QHash<QString, ManifestEntry>& entries() const { return m_entries; }
  // The file has the listed size and hash.
  bool matches(const QString& name, const QString& path) const;

 private:
  QHash<QString, ManifestEntry> m_entries;
};

// SHA-256 of a file's contents; empty when it cannot be read.
QByteArray sha256OfFile(const QString& path);

// The public key that signs updates (32 bytes).
QByteArray updatePublicKey();

// Test seam: trust `key` in place of the built-in key while the object lives. Not reachable from
// any setting or file.
class ScopedUpdateKeyForTests {
 public:
  explicit ScopedUpdateKeyForTests(const QByteArray& publicKey);
  ~ScopedUpdateKeyForTests();
  ScopedUpdateKeyForTests(const ScopedUpdateKeyForTests&) = delete;
  ScopedUpdateKeyForTests& operator=(const ScopedUpdateKeyForTests&) = delete;

 private:
  QByteArray m_previous;
};

}  // namespace vz
