#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "platform/desk/registry.h"

namespace vz {

// Registry access objects: bound to one root key, with an optional working subkey joined in
// front of every sub key, keeping the code of their last registry operation. No key stays open
// between calls. Reads answer an empty text, 0 or an empty list on failure; writes return the
// code. Only text (REG_SZ) and 32-bit number (REG_DWORD) values are handled.
class Base_Class_Registry {
 public:
  Base_Class_Registry() = default;
  virtual ~Base_Class_Registry() = default;

  QString working_Subkey() const { return m_workingSubkey; }
  // Stored without blanks around it and without leading or trailing "\" (a text of
  // backslashes only is stored as one "\").
  QString setWorking_Subkey(const QString& subkey);

  desk::RegRoot hkey() const { return m_root; }
  // Accepts a predefined root; anything else (the performance-data root too) gives
  // HKEY_LOCAL_MACHINE. Returns the stored root.
  virtual desk::RegRoot setHkey(desk::RegRoot root);

  qint32 lastError() const { return m_lastError; }
  qint32 setLastError(qint32 code) { return m_lastError = code; }

  // The full path below the root: the working subkey, "\", and the normalised sub key.
  QString build_Full_Subkey(const QString& subkey) const;

  // The text of a REG_SZ value without trailing blanks; empty for a missing value or another type.
  QString getString(const QString& subkey, const QString& valueName);
  // The REG_DWORD value as a signed number; 0 for a missing value or another type.
  qint32 getInt(const QString& subkey, const QString& valueName);
  qint32 createKey(const QString& subkey);
  qint32 createSubKey(const QString& subkey) { return createKey(subkey); }
  // A text of more than 2,046 characters is cut there.
  qint32 writeString(const QString& subkey, const QString& valueName, const QString& value);
  qint32 writeInt(const QString& subkey, const QString& valueName, qint32 value);
  // The names of the key's subkeys (not of its values).
  QStringList get_Subkey_ValueNames(const QString& subkey);
  qint32 deleteValue(const QString& subkey, const QString& valueName);
  qint32 deleteValueName(const QString& subkey, const QString& valueName) { return deleteValue(subkey, valueName); }
  qint32 deleteSubKey(const QString& subkey);
  qint32 flush();

 protected:
  desk::RegRoot m_root = desk::kHkeyLocalMachine;

 private:
  qint32 done(qint32 code) { return m_lastError = code; }

  QString m_workingSubkey;
  qint32 m_lastError = 0;
};

// The three fixed-root classes: assigning another root changes nothing.
class Class_Hklm : public Base_Class_Registry {
 public:
  Class_Hklm() { m_root = desk::kHkeyLocalMachine; }
  desk::RegRoot setHkey(desk::RegRoot) override { return m_root; }
};

class Class_Hkcu : public Base_Class_Registry {
 public:
  Class_Hkcu() { m_root = desk::kHkeyCurrentUser; }
  desk::RegRoot setHkey(desk::RegRoot) override { return m_root; }
};

class Class_Hkcr : public Base_Class_Registry {
 public:
  Class_Hkcr() { m_root = desk::kHkeyClassesRoot; }
  desk::RegRoot setHkey(desk::RegRoot) override { return m_root; }
};

}  // namespace vz
