#pragma once

#include <QString>
#include <QStringList>

#include "platform/base/privateprofile.h"
#include "platform/base/value.h"

namespace vz {

// A settings file ("VUZIRE.INI", "QXuser.INI", "ZEBO_PC.INI", "version.inf" …), key by key. Each
// call reads or writes the file on disk through the INI engine; callers make an object per task.
// Reads never write. Writes return the object; failed() and errorString() tell whether the last
// write reached the disk.
class IniFile {
 public:
  // A name without "." gets ".INI"; a bare name lies in the current directory.
  explicit IniFile(const QString& name);
  virtual ~IniFile() = default;

  QString fullPath() const { return m_fullPath; }
  // The directory, with its trailing "/".
  QString path() const;
  // Drive letters do not exist here: always empty.
  QString drive() const { return {}; }

  IniFile& deleteEntry(const QString& section, const QString& key);
  IniFile& deleteSection(const QString& section);

  // The number at the start of the value; 0 when missing or not a number.
  int getInt(const QString& section, const QString& key) const;
  bool getLogic(const QString& section, const QString& key) const;
  // Upper case, ending with "/"; "/" for a missing key.
  QString getPath(const QString& section, const QString& key) const;
  // Key names of the section in file order; empty when the section is missing.
  QStringList getSection(const QString& section) const;
  // The value (at most 4,095 characters); empty for a missing key.
  QString getString(const QString& section, const QString& key) const;
  QString getStringCrypt(const QString& section, const QString& key) const;
  // The stored bytes taken as OEM (CP850) text.
  QString getStringOem(const QString& section, const QString& key) const;
  QString getStringProper(const QString& section, const QString& key) const;
  QString getStringUpper(const QString& section, const QString& key) const;

  IniFile& writeStringUpper(const QString& section, const QString& key, const QString& text);
  IniFile& writeStringProper(const QString& section, const QString& key, const QString& text);
  // Stores the text's OEM (CP850) bytes.
  IniFile& writeStringOem(const QString& section, const QString& key, const QString& text);
  IniFile& writeStringCrypt(const QString& section, const QString& key, const QString& text);
  IniFile& writeString(const QString& section, const QString& key, const QString& text);
  // "TRUE" or "FALSE".
  IniFile& writeLogic(const QString& section, const QString& key, bool value);
  IniFile& writeInt(const QString& section, const QString& key, long long value);

  bool failed() const { return m_failed; }
  const QString& errorString() const { return m_profile.errorString(); }

 private:
  IniFile& done(bool ok);

  QString m_fullPath;
  PrivateProfile m_profile;
  bool m_failed = false;
};

// The desktop's profile file "win.ini" in the common application data folder.
class WinIniFile : public IniFile {
 public:
  WinIniFile();
};

// A logic value unchanged; a number is true when 1; a text is true for ein, on, ja, yes, true, j,
// y and 1 in any case; anything else is false.
bool usual2Logic(const Value& value);

// The first letter of each word in upper case.
QString properCase(const QString& text);

// A reversible scrambling of a text (no protection: it only keeps a value from being read at a
// glance). Both directions keep the text within printable Windows-1252 characters.
QString scrambleText(const QString& text);
QString unscrambleText(const QString& text);

}  // namespace vz
