/*
 * Reads and writes settings files key by key through the PrivateProfile engine, converting values
 * on the way: case, the OEM code page, a reversible scramble, logic values and numbers. The path
 * is settled once in the constructor. Every write reports through done(), so failed() tells only
 * about the most recent write, and reads never touch that flag.
 */
#include "core/inifile.h"

#include <QDir>

#include "platform/base/codepage.h"
#include "platform/base/paths.h"

namespace vz {
namespace {

// getString cuts values to this length, and every typed getter except getInt reads through
// getString.
constexpr qsizetype kMaxValue = 4095;

// The scrambler works on the 224 printable positions 0x20..0xFF of Windows-1252.
constexpr int kFirst = 0x20;
constexpr int kSpan = 224;

// Each byte from 0x20 up moves by a shift that depends on its position, so equal characters
// scramble differently. Example at i = 0 (shift 13): 0x41 gives 65 − 32 + 13 = 46, stored as 0x4E;
// direction −1 takes 46 − 13 = 33 back to 0x41. Bytes below 0x20 stay as they are.
QString scramble(const QString& text, int direction) {
  const QByteArray in = encode(CodePage::Ansi, text);
  QByteArray out = in;
  for (qsizetype i = 0; i < in.size(); ++i) {
    const int b = static_cast<unsigned char>(in[i]);
    if (b < kFirst) continue;
    const int shift = static_cast<int>((7 * i + 13) % kSpan);
    // With direction −1 the inner % can be negative (0 − 13 gives −13), so kSpan is added and %
    // taken again, which yields 211.
    out[i] = static_cast<char>(kFirst + ((b - kFirst + direction * shift) % kSpan + kSpan) % kSpan);
  }
  return decode(CodePage::Ansi, out);
}

// A name without "." gets ".INI"; a bare name lies in the current directory.
QString iniFullPath(const QString& name) {
  QString file = name;
  // Only the file name counts: a dot in a directory name does not make an extension.
  if (!file.mid(fileDirectory(file).size()).contains(QLatin1Char('.'))) file += QStringLiteral(".INI");
  if (fileDirectory(file).isEmpty()) file = checkPath(QDir::currentPath()) + file;
  return file;
}

}  // namespace

// m_fullPath is declared before m_profile, so it is already set when the profile is built from it.
IniFile::IniFile(const QString& name) : m_fullPath(iniFullPath(name)), m_profile(m_fullPath) {}

QString IniFile::path() const { return fileDirectory(m_fullPath); }

IniFile& IniFile::done(bool ok) {
  // A later successful write clears an earlier failure.
  m_failed = !ok;
  return *this;
}

IniFile& IniFile::deleteEntry(const QString& section, const QString& key) {
  return done(m_profile.deleteEntry(section, key));
}

IniFile& IniFile::deleteSection(const QString& section) { return done(m_profile.deleteSection(section)); }

int IniFile::getInt(const QString& section, const QString& key) const {
  // This reads the value directly, so it skips the 4,095-character cut.
  return profileInt(m_profile.readString(section, key).value_or(QString()));
}

bool IniFile::getLogic(const QString& section, const QString& key) const {
  return usual2Logic(getString(section, key));
}

QString IniFile::getPath(const QString& section, const QString& key) const {
  // The value is upper-cased before checkPath adds the trailing "/".
  return checkPath(getString(section, key).toUpper());
}

QStringList IniFile::getSection(const QString& section) const { return m_profile.keyNames(section); }

QString IniFile::getString(const QString& section, const QString& key) const {
  return m_profile.readString(section, key).value_or(QString()).left(kMaxValue);
}

QString IniFile::getStringCrypt(const QString& section, const QString& key) const {
  return unscrambleText(getString(section, key));
}

QString IniFile::getStringOem(const QString& section, const QString& key) const {
  // This reverses writeStringOem: the text goes to ANSI bytes, which are then read as OEM.
  return decode(CodePage::Oem, encode(CodePage::Ansi, getString(section, key)));
}

QString IniFile::getStringProper(const QString& section, const QString& key) const {
  return properCase(getString(section, key));
}

QString IniFile::getStringUpper(const QString& section, const QString& key) const {
  return getString(section, key).toUpper();
}

IniFile& IniFile::writeStringUpper(const QString& section, const QString& key, const QString& text) {
  return writeString(section, key, text.toUpper());
}

IniFile& IniFile::writeStringProper(const QString& section, const QString& key, const QString& text) {
  return writeString(section, key, properCase(text));
}

IniFile& IniFile::writeStringOem(const QString& section, const QString& key, const QString& text) {
  return writeString(section, key, decode(CodePage::Ansi, encode(CodePage::Oem, text)));
}

IniFile& IniFile::writeStringCrypt(const QString& section, const QString& key, const QString& text) {
  return writeString(section, key, scrambleText(text));
}

IniFile& IniFile::writeString(const QString& section, const QString& key, const QString& text) {
  return done(m_profile.writeString(section, key, text));
}

IniFile& IniFile::writeLogic(const QString& section, const QString& key, bool value) {
  return writeString(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

IniFile& IniFile::writeInt(const QString& section, const QString& key, long long value) {
  return writeString(section, key, QString::number(value));
}

WinIniFile::WinIniFile() : IniFile(commonAppDataFolder() + QStringLiteral("/win.ini")) {}

bool usual2Logic(const Value& value) {
  switch (value.type()) {
    case Value::Type::Logic:
      return value.toLogic();
    case Value::Type::Number:
      // Only exactly 1.0 counts, so 2 is false.
      return value.toNumber() == 1.0;
    case Value::Type::String: {
      // The underscores make only whole words match. "es" becomes "_es_", which is not in the
      // list, although "yes" contains it.
      const QString probe = QLatin1Char('_') + value.toString().toLower() + QLatin1Char('_');
      return QStringLiteral("_ein_/_on_/_ja_/_yes_/_true_/_j_/_y_/_1_").contains(probe);
    }
    default:
      return false;
  }
}

QString properCase(const QString& text) {
  QString out = text;
  bool start = true;
  for (QChar& c : out) {
    if (start && c.isLetter()) c = c.toUpper();
    // A word starts after whitespace only, so in "(abc" the "a" stays lower case. Later letters
    // are never lowered.
    start = c.isSpace();
  }
  return out;
}

QString scrambleText(const QString& text) { return scramble(text, 1); }
QString unscrambleText(const QString& text) { return scramble(text, -1); }

}  // namespace vz
