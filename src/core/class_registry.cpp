/*
 * Implements the registry access objects over the RegistryBackend singleton. Each call joins the
 * working subkey and the given sub key through build_Full_Subkey, asks the backend, and stores the
 * outcome code through done() in m_lastError, which lastError() then reports. Reads check the key,
 * then the value, and report kFileNotFound when either is absent. Writes create the key first and
 * stop on its nonzero code. Between calls only the root, the working subkey and the last code are
 * kept.
 */
#include "core/class_registry.h"

#include "platform/base/codepage.h"

namespace vz {
namespace {

using desk::RegistryBackend;
using desk::RegType;
using desk::RegValue;
namespace regerror = desk::regerror;

// Blanks at both ends removed, then trailing and leading "\" while more than one character
// remains.
QString normalised(const QString& text) {
  QString s = text.trimmed();
  while (s.size() > 1 && s.endsWith(QLatin1Char('\\'))) s.chop(1);
  while (s.size() > 1 && s.startsWith(QLatin1Char('\\'))) s.remove(0, 1);
  return s;
}

// Only spaces are removed, and only at the end; tabs and leading blanks stay.
QString withoutTrailingBlanks(QString s) {
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

// Bytes a text value takes in the registry (ANSI text and its terminating zero).
qsizetype dataSize(const RegValue& v) { return v.type == RegType::Dword ? 4 : toAnsi(v.text).size() + 1; }

// getString compares a value's byte count with this and keeps at most one character less of its
// text.
constexpr qsizetype kStringBuffer = 2048;

}  // namespace

QString Base_Class_Registry::setWorking_Subkey(const QString& subkey) { return m_workingSubkey = normalised(subkey); }

desk::RegRoot Base_Class_Registry::setHkey(desk::RegRoot root) {
  switch (root) {
    case desk::kHkeyClassesRoot:
    case desk::kHkeyCurrentUser:
    case desk::kHkeyLocalMachine:
    case desk::kHkeyUsers:
    case desk::kHkeyCurrentConfig:
    case desk::kHkeyDynData:
      m_root = root;
      break;
    default:
      m_root = desk::kHkeyLocalMachine;
  }
  return m_root;
}

QString Base_Class_Registry::build_Full_Subkey(const QString& subkey) const {
  QString s = normalised(subkey);
  if (s == QLatin1String("\\")) s.clear();
  if (s.trimmed().isEmpty()) return m_workingSubkey;
  if (m_workingSubkey.trimmed().isEmpty()) return s.trimmed();
  return m_workingSubkey + QLatin1Char('\\') + s.trimmed();
}

QString Base_Class_Registry::getString(const QString& subkey, const QString& valueName) {
  const RegistryBackend& reg = RegistryBackend::instance();
  const QString path = build_Full_Subkey(subkey);
  if (!reg.keyExists(m_root, path)) {
    done(regerror::kFileNotFound);
    return {};
  }
  const std::optional<RegValue> v = reg.value(m_root, path, valueName);
  if (!v) {
    done(regerror::kFileNotFound);
    return {};
  }
  // A value larger than the 2,048-byte buffer reports "more data"; its first 2,047 characters
  // are given.
  done(dataSize(*v) > kStringBuffer ? regerror::kMoreData : regerror::kSuccess);
  // The code is set before the type check, so a value of another type still reports success or
  // more data while the text comes back empty. Example: a text of 3,000 ANSI bytes counts 3,001,
  // reports kMoreData and gives its first 2,047 characters.
  if (v->type != RegType::Sz) return {};
  return withoutTrailingBlanks(v->text.left(kStringBuffer - 1));
}

qint32 Base_Class_Registry::getInt(const QString& subkey, const QString& valueName) {
  const RegistryBackend& reg = RegistryBackend::instance();
  const QString path = build_Full_Subkey(subkey);
  if (!reg.keyExists(m_root, path)) {
    done(regerror::kFileNotFound);
    return 0;
  }
  const std::optional<RegValue> v = reg.value(m_root, path, valueName);
  if (!v) {
    done(regerror::kFileNotFound);
    return 0;
  }
  // A text value counts its ANSI bytes here too: "abc" (4 bytes) reports success, "abcd" (5) more
  // data, and both return 0.
  done(dataSize(*v) > 4 ? regerror::kMoreData : regerror::kSuccess);
  // The stored unsigned 32 bits are read back as signed, so 0xFFFFFFFF gives -1.
  return v->type == RegType::Dword ? qint32(v->dword) : 0;
}

qint32 Base_Class_Registry::createKey(const QString& subkey) {
  return done(RegistryBackend::instance().createKey(m_root, build_Full_Subkey(subkey)));
}

qint32 Base_Class_Registry::writeString(const QString& subkey, const QString& valueName, const QString& value) {
  const QString path = build_Full_Subkey(subkey);
  RegistryBackend& reg = RegistryBackend::instance();
  // A nonzero code from createKey is returned and nothing is written.
  if (const qint32 code = reg.createKey(m_root, path)) return done(code);
  return done(reg.setValue(m_root, path, valueName, RegValue::sz(value.left(2046))));
}

qint32 Base_Class_Registry::writeInt(const QString& subkey, const QString& valueName, qint32 value) {
  const QString path = build_Full_Subkey(subkey);
  RegistryBackend& reg = RegistryBackend::instance();
  if (const qint32 code = reg.createKey(m_root, path)) return done(code);
  // The signed number is stored as its 32-bit pattern, -1 as 0xFFFFFFFF, which getInt turns back
  // into -1.
  return done(reg.setValue(m_root, path, valueName, RegValue::number(quint32(value))));
}

QStringList Base_Class_Registry::get_Subkey_ValueNames(const QString& subkey) {
  const RegistryBackend& reg = RegistryBackend::instance();
  const QString path = build_Full_Subkey(subkey);
  if (!reg.keyExists(m_root, path)) {
    done(regerror::kFileNotFound);
    return {};
  }
  // Success is recorded before listing, because the backend's list carries no code of its own.
  done(regerror::kSuccess);
  return reg.subKeys(m_root, path);
}

qint32 Base_Class_Registry::deleteValue(const QString& subkey, const QString& valueName) {
  RegistryBackend& reg = RegistryBackend::instance();
  const QString path = build_Full_Subkey(subkey);
  // A missing key reports kFileNotFound without asking the backend to delete.
  if (!reg.keyExists(m_root, path)) return done(regerror::kFileNotFound);
  return done(reg.deleteValue(m_root, path, valueName));
}

qint32 Base_Class_Registry::deleteSubKey(const QString& subkey) {
  return done(RegistryBackend::instance().deleteKey(m_root, build_Full_Subkey(subkey)));
}

qint32 Base_Class_Registry::flush() { return done(RegistryBackend::instance().flush(m_root)); }

}  // namespace vz
