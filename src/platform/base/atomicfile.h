#pragma once

#include <QByteArray>
#include <QString>

namespace vz {

// Replaces a file as one step: the new content goes to a temporary file in the target's own
// directory, every write is checked, the data is flushed to the disk and the close checked, and
// only then does the temporary take the target's name; the directory is synced so that the new
// name survives a crash. On any failure the temporary is removed, the old file stays byte for
// byte, and errorString() says why (in German, naming the file).
//
//   AtomicFile out(path);
//   if (!out.open() || !out.write(bytes) || !out.commit()) report(out.errorString());
//
// A replaced file keeps the old file's permission bits; a new one gets 0666 less the umask.
class AtomicFile {
 public:
  explicit AtomicFile(QString target);
  ~AtomicFile();  // an uncommitted temporary is removed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const QString& target() const { return m_target; }
  // The temporary's path while open (for writers that need a name, see adopt()).
  const QString& temporaryPath() const { return m_temp; }

  bool open();
  bool write(const char* data, qsizetype size);
  bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
  bool commit();
  // Drops the temporary; the target is left alone.
  void cancel();

  const QString& errorString() const { return m_error; }

  // The whole content in one call.
  static bool replace(const QString& target, const QByteArray& bytes, QString* error = nullptr);
  // For files another writer built under a temporary name in the target's directory (a table
  // written through its own engine): flushes and checks it, then renames it over the target.
  // On failure the temporary is removed and the target stays.
  static bool adopt(const QString& temporary, const QString& target, QString* error = nullptr);
  // Flushes a directory's entries to the disk: flushFolder (platform/base/filesync.h).
  static bool syncDirectory(const QString& directory);

 private:
  bool fail(const QString& what, int err);
  bool finish();

  QString m_target;
  QString m_temp;
  QString m_error;
  int m_fd = -1;
};

}  // namespace vz
