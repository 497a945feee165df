#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/base/privateprofile.h"
#include "util/utlconfigfile.h"

namespace vz {

// Configuration store on one INI file, through the INI engine. The path is kept as given (no
// ".INI" is added); creating the object touches no file. Reads never write; writes return the
// object, and failed()/errorString() tell whether the last write reached the disk.
class UtlIniFile : public UtlConfigFile {
 public:
  explicit UtlIniFile(const QString& path);

  QString fullPath() const { return m_profile.path(); }
  // File name with extension, without the directory.
  QString fileName() const;

  // The value without trailing blanks (at most 2,047 characters); the default (one blank, which
  // gives "") for a missing key.
  QString getString(const QString& section, const QString& key,
                    const QString& defaultValue = QStringLiteral(" ")) const override;
  // The number at the start of the value; the default for a missing key.
  std::int32_t getInt(const QString& section, const QString& key, std::int32_t defaultValue = 0) const;
  QStringList getSections() const;
  QStringList getEntries(const QString& section) const;
  // Every key of the section in file order with its value.
  QList<QPair<QString, QString>> getSection(const QString& section) const;

  UtlIniFile& writeString(const QString& section, const QString& key, const QString& value) override;
  UtlIniFile& setString(const QString& section, const QString& key, const QString& value) override;
  UtlIniFile& writeInt(const QString& section, const QString& key, long long value);
  UtlIniFile& setInt(const QString& section, const QString& key, long long value);
  // Removes the key; the section line stays.
  UtlIniFile& deleteEntry(const QString& section, const QString& key);
  UtlIniFile& deleteSection(const QString& section);

  bool failed() const { return m_failed; }
  const QString& errorString() const { return m_profile.errorString(); }

 protected:
  std::optional<QString> readRaw(const QString& section, const QString& key) const;

 private:
  UtlIniFile& done(bool ok);

  PrivateProfile m_profile;
  bool m_failed = false;
};

}  // namespace vz
