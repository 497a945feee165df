#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>

namespace vz {

struct ProfileDocument;

// The file as one locked read-modify-write sees it (see PrivateProfile::update). Reads and writes
// act on the copy read under the lock; nothing reaches the disk until the change returns.
class ProfileEdit {
 public:
  // False when there was no file when the lock was taken.
  bool fileExisted() const { return m_existed; }
  std::optional<QString> readString(QStringView section, QStringView key) const;
  // False (and nothing changed) for a section name holding "]" or a key holding "="; line breaks
  // in the value become blanks, as in PrivateProfile::writeString.
  bool writeString(const QString& section, const QString& key, const QString& value);
  void deleteEntry(const QString& section, const QString& key);

 private:
  friend class PrivateProfile;
  ProfileEdit(ProfileDocument& doc, bool existed) : m_doc(doc), m_existed(existed) {}
  ProfileDocument& m_doc;
  bool m_existed;
};

// The INI engine behind every settings-file class: INI files read and written key by key, in the
// form the other programs that share them read and write.
//
// - Sections and keys match without regard to case; blanks around names and values do not count;
//   one pair of double quotes around a value is dropped. Lines starting with ";" are comments.
//   Where a key stands twice in a section (or a section twice in the file) the first one counts.
// - Text is Windows-1252; new lines get the file's own line end (CRLF for a new file). Lines a
//   write does not touch stay byte for byte.
// - Every operation goes to the file on disk; nothing is cached, so another workstation's change
//   is seen by the next read. The file is found whatever the case of its name.
// - A read never writes, creates or locks anything.
// - A write takes an advisory lock on a side file (".<name>.lck" in the same directory), reads the
//   file anew under it, and replaces the file atomically (a temporary file in the same directory,
//   then a rename), so two workstations writing different keys at once lose neither change and a
//   reader never sees half a file. A write that changes nothing leaves the file alone.
class PrivateProfile {
 public:
  explicit PrivateProfile(QString path);

  const QString& path() const { return m_path; }
  // The file on disk, found without regard to case (the given spelling when there is none).
  QString resolvedPath() const;
  bool exists() const;

  // The value, or std::nullopt when the file, the section or the key is missing.
  std::optional<QString> readString(QStringView section, QStringView key) const;
  // Names in file order, each once (first spelling).
  QStringList sectionNames() const;
  QStringList keyNames(QStringView section) const;

  // Each returns false when the file could not be written (errorString() says why). Line breaks
  // in a value become blanks, so a value can never add keys or sections; a section name holding
  // "]" or a key holding "=" is refused.
  bool writeString(const QString& section, const QString& key, const QString& value);
  // Removes every line of the key in the section; the section stays. A missing file, section or
  // key leaves everything as it is.
  bool deleteEntry(const QString& section, const QString& key);
  // Removes the section's header with all lines up to the next section.
  bool deleteSection(const QString& section);
  // Reads, changes and writes several keys as one step: `change` sees the file as it stands under
  // the write lock, and what it leaves is written back in one atomic replace, so a count that one
  // workstation reads and raises cannot interleave with another workstation's. `change` returns
  // false to leave the file as it is. False when the file could not be locked, read or written.
  bool update(const std::function<bool(ProfileEdit&)>& change);

  const QString& errorString() const { return m_error; }

  // How long a write waits for another workstation's lock (milliseconds).
  static int lockTimeout();
  static void setLockTimeout(int ms);

 private:
  template <class Edit>
  bool modify(Edit edit);
  QByteArray readBytes(bool* found) const;

  QString m_path;
  QString m_error;
};

// The lock every write of the file takes, held until destruction (waiting as a write does): for
// a step that reads the file and then replaces it by other means, so that no write falls between.
class ProfileLock {
 public:
  explicit ProfileLock(const QString& path);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  bool locked() const;
  const QString& errorString() const;

 private:
  struct Held;
  std::unique_ptr<Held> m_held;
};

// The number at the start of a profile value as the Windows integer read takes it (an optional
// sign, then digits); 0 when the text does not start with one.
int profileInt(QStringView text);

}  // namespace vz
