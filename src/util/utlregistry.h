#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/base/date.h"
#include "platform/desk/registry.h"
#include "util/utlconfigfile.h"

namespace vz {

class UtlFileBin;

// The facts of one registry key at the time it was asked.
class UtlRegKeyInfo {
 public:
  UtlRegKeyInfo(quint32 subKeys, quint32 maxSubKeyLen, quint32 values, quint32 maxValueNameLen, quint32 maxValueLen,
                quint16 dosDate = 0, quint16 dosTime = 0)
      : m_subKeys(subKeys),
        m_maxSubKeyLen(maxSubKeyLen),
        m_values(values),
        m_maxValueNameLen(maxValueNameLen),
        m_maxValueLen(maxValueLen),
        m_date(dosDate),
        m_time(dosTime) {}

  quint32 subKeys() const { return m_subKeys; }
  quint32 maxSubKeyLen() const { return m_maxSubKeyLen; }
  quint32 values() const { return m_values; }
  quint32 maxValueNameLen() const { return m_maxValueNameLen; }
  quint32 maxValueLen() const { return m_maxValueLen; }
  // "hh:mm:ss" and the date of the last write; the stand-in keeps no times, so 00:00:00 and an
  // empty date.
  QString lastWriteTime() const;
  Date lastWriteDate() const;

 private:
  quint32 m_subKeys, m_maxSubKeyLen, m_values, m_maxValueNameLen, m_maxValueLen;
  quint16 m_date, m_time;
};

// A configuration store on one registry key (below one of the four roots): sections are subkeys
// below it, entries are values. Every operation opens what it needs and closes it again; the
// object is a path with settings. Failures raise nothing: lastError() holds the registry's code
// of the last call and the results are false, empty or the caller's default. A read of a missing
// value stores the default unless the object is read-only.
class UtlRegistry : public UtlConfigFile {
 public:
  static constexpr quint32 kKeyAllAccess = 0xF003F;
  static constexpr quint32 kKeyReadAccess = 0xF0019;

  struct SectionEntry {
    QString name;
    Value value;
    quint32 type = 0;
  };

  explicit UtlRegistry(const QString& subKey = {}, desk::RegRoot root = desk::kHkeyLocalMachine);

  QString subKey() const { return m_subKey; }
  // Trimmed, one leading "\" dropped.
  QString setSubKey(const QString& subKey);
  QString fileName() const { return m_subKey; }
  desk::RegRoot useKey() const { return m_root; }
  // Only one of the four roots is taken.
  desk::RegRoot setUseKey(desk::RegRoot root);
  QString useKeyString() const;
  QString type() const { return m_type; }
  void setType(const QString& type) { m_type = type; }
  bool readOnly() const { return m_readOnly; }
  bool setReadOnly(bool readOnly) { return m_readOnly = readOnly; }
  int lastError() const { return m_lastError; }
  void setLastError(int code) { m_lastError = code; }
  int keyLevel() const { return static_cast<int>(m_subKey.count(QLatin1Char('\\'))) + 1; }
  quint32 keyAccess() const { return m_readOnly ? kKeyReadAccess : kKeyAllAccess; }
  std::optional<UtlRegKeyInfo> keyInfo() const;

  QString buildSubKey(const QString& section) const;
  QString moveDownTo(const QString& sub);
  QString moveUpTo(int levels = 1);
  UtlRegistry cloneSelf() const;
  UtlRegistry createSubKeyObject(const QString& section) const;

  // Reading.
  QString getString(const QString& section, const QString& entry,
                    const QString& defaultValue = QStringLiteral(" ")) const override;
  qint64 getInt(const QString& section, const QString& entry, qint64 defaultValue = 0) const;
  QStringList getStringArray(const QString& section, const QString& entry,
                             const QStringList& defaultValue = QStringList{QString()}) const;
  QList<SectionEntry> getSection(const QString& section = {}) const;
  QStringList getEntries(const QString& section = {}) const;
  QStringList getSections(const QString& section = {}) const;
  quint32 getDataType(const QString& section, const QString& entry) const;
  qint64 getDataSize(const QString& section, const QString& entry) const;
  // Copies at most `size` bytes; gives the value's full size (`size` when the key is missing).
  qint64 getData(const QString& section, const QString& entry, void* buffer, qint64 size) const;
  bool keyExist(const QString& section = {}) const;
  bool entryExist(const QString& section, const QString& entry) const;

  // Writing.
  UtlRegistry& putData(const QString& section, const QString& entry, const void* data, qint64 size, quint32 type);
  // At most 2,048 characters, as a string value with its closing zero byte.
  UtlRegistry& writeString(const QString& section, const QString& entry,
                           const QString& value = QStringLiteral(" ")) override;
  UtlRegistry& setString(const QString& section, const QString& entry, const QString& value) override {
    return writeString(section, entry, value);
  }
  UtlRegistry& writeInt(const QString& section, const QString& entry, qint64 value = 0);
  UtlRegistry& setInt(const QString& section, const QString& entry, qint64 value) {
    return writeInt(section, entry, value);
  }
  UtlRegistry& writeStringArray(const QString& section, const QString& entry,
                                const QStringList& values = QStringList{QString()});

  // Deleting. A path that would be a whole root is never deleted.
  bool deleteEntry(const QString& section, const QString& entry);
  bool deleteEntries(const QString& section);
  bool deleteSection(const QString& section);
  UtlRegistry& deleteOneSection(const QString& section);

  // Copying into another key (a string target is a subkey of this object). A target equal to
  // the source, or inside it on the same root, copies nothing and gives false.
  bool copyEntry(const QString& section, const UtlRegistry& target, const QString& entry);
  bool copyEntries(const QString& section, const UtlRegistry& target);
  bool copySection(const QString& section, const UtlRegistry& target);
  bool copySections(const QString& section, const UtlRegistry& target);
  bool copyEntry(const QString& section, const QString& target, const QString& entry) {
    return copyEntry(section, createSubKeyObject(target), entry);
  }
  bool copySection(const QString& section, const QString& target) {
    return copySection(section, createSubKeyObject(target));
  }
  // Moving: the source is deleted only once the target holds the same values and keys.
  bool moveEntry(const QString& section, const UtlRegistry& target, const QString& entry);
  bool moveEntries(const QString& section, const UtlRegistry& target);
  bool moveSection(const QString& section, const UtlRegistry& target);
  UtlRegistry& moveSections(const QString& section, const UtlRegistry& target);

  // Hive files: the key's tree as an export file of this class (saveKey) read back into the key
  // (restoreKey); replaceKey saves the present tree to the old file and restores the new one.
  bool saveKey(const QString& file);
  bool restoreKey(const QString& file);
  bool replaceKey(const QString& newFile, const QString& oldFile = {});

  // Writes the key and everything below it in the registry editor's text format "REGEDIT4".
  bool exportToFile(const QString& section, const QString& file);
  bool exportToFile(const QString& section, UtlFileBin& file);

 private:
  desk::RegistryBackend& backend() const { return desk::RegistryBackend::instance(); }
  std::optional<desk::RegValue> readValue(const QString& section, const QString& entry) const;
  bool copyRefused(const QString& section, const UtlRegistry& target) const;
  bool sameValues(const QString& path, const UtlRegistry& target, const QString& targetPath) const;
  bool sameTree(const QString& path, const UtlRegistry& target, const QString& targetPath) const;
  bool exportSectionToFile(const QString& section, UtlFileBin& file);
  QByteArray exportEntryToString(const QString& section, const QString& entry) const;

  QString m_subKey;
  QString m_type;
  mutable int m_lastError = 0;
  desk::RegRoot m_root;
  bool m_readOnly = false;
};

// Joins a key path and a name with exactly one "\".
QString utlJoinKeyPath(const QString& path, const QString& name);

}  // namespace vz
