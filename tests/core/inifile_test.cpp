/*
 * Tests IniFile, the settings file reader and writer, against real files in temporary directories.
 * The tests cover how a name becomes a full path, and that reads never create or change a file.
 * They also cover how typed values (numbers, paths, flags, upper or proper case, codepage and
 * encrypted text) are written and read back, how entries and sections are deleted, and how a
 * failed write is reported. The last test covers the free function usual2Logic, which turns yes/no
 * words and numbers into a flag.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/inifile.h"
#include "platform/base/codepage.h"
#include "support/testsupport.h"

using namespace vz;

TEST(IniFile, NameRules) {
  QTemporaryDir tmp;
  const QString before = QDir::currentPath();
  // The relative-name cases below resolve against the current directory, so the test moves into
  // the temporary one and compares against the path it reports.
  ASSERT_TRUE(QDir::setCurrent(tmp.path()));
  const QString cwd = QDir::currentPath();
  EXPECT_EQ(IniFile(QStringLiteral("VUZIRE")).fullPath(), cwd + "/VUZIRE.INI");
  EXPECT_EQ(IniFile(QStringLiteral("version.inf")).fullPath(), cwd + "/version.inf");
  // The dot in "a.b" is part of a directory, not the file name, so ".INI" is still appended.
  EXPECT_EQ(IniFile(QStringLiteral("/srv/a.b/QXuser")).fullPath(), "/srv/a.b/QXuser.INI");
  EXPECT_EQ(IniFile(QStringLiteral("/srv/x/QXuser.INI")).path(), "/srv/x/");
  // The current directory is put back so that later tests do not run inside the temporary
  // directory, which is removed when tmp goes out of scope.
  QDir::setCurrent(before);
}

TEST(IniFile, ReadsNeverWrite) {
  QTemporaryDir tmp;
  const QString path = test::copyFixture(QStringLiteral("ini/VUZIRE.INI"), tmp);
  const QByteArray before = test::readFile(path);
  const IniFile ini(path);
  EXPECT_EQ(ini.getString("Setup", "Computername"), "QX2");
  EXPECT_EQ(ini.getString("Etat", "Fehlt"), "");
  EXPECT_EQ(ini.getInt("Setup", "Maximized"), 1);
  EXPECT_EQ(ini.getSection("Sicherheitskopie"), QStringList({"Datum", "Uhrzeit", "Laufwerk", "Schuljahr", "Diskette"}));
  EXPECT_TRUE(ini.getSection("Fehlt").isEmpty());
  EXPECT_EQ(test::readFile(path), before);
  // The only entry is the copied fixture, so reading left no lock or backup file behind.
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);

  const IniFile missing(tmp.filePath("fehlt.ini"));
  EXPECT_EQ(missing.getString("A", "B"), "");
  EXPECT_EQ(missing.getInt("A", "B"), 0);
  // An absent path still reads as "/", so getPath always ends its result with a slash.
  EXPECT_EQ(missing.getPath("A", "B"), "/");
  EXPECT_FALSE(missing.getLogic("A", "B"));
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("fehlt.ini")));
}

TEST(IniFile, TypedReadsAndWrites) {
  QTemporaryDir tmp;
  IniFile ini(tmp.filePath("test.ini"));
  // Each write returns the same IniFile, which is what lets the calls chain.
  ini.writeString("S", "Zahl", "12abc").writeString("S", "Text", "abc").writeString("S", "Neg", "-7");
  EXPECT_FALSE(ini.failed());
  // getInt takes the leading digits, so "12abc" gives 12 and "abc" gives 0.
  EXPECT_EQ(ini.getInt("S", "Zahl"), 12);
  EXPECT_EQ(ini.getInt("S", "Text"), 0);
  EXPECT_EQ(ini.getInt("S", "Neg"), -7);
  ini.writeInt("S", "Int", -42);
  EXPECT_EQ(ini.getString("S", "Int"), "-42");

  ini.writeString("S", "Pfad", "/srv/Daten");
  // getPath upper-cases the stored value and appends the slash.
  EXPECT_EQ(ini.getPath("S", "Pfad"), "/SRV/DATEN/");

  ini.writeLogic("S", "Ja", true).writeLogic("S", "Nein", false);
  EXPECT_EQ(ini.getString("S", "Ja"), "TRUE");
  EXPECT_EQ(ini.getString("S", "Nein"), "FALSE");
  EXPECT_TRUE(ini.getLogic("S", "Ja"));
  EXPECT_FALSE(ini.getLogic("S", "Nein"));

  ini.writeStringUpper("S", "Up", QString::fromUtf8("größe")).writeStringProper("S", "Pr", "hans im glück");
  EXPECT_EQ(ini.getString("S", "Up"), QString::fromUtf8("GRÖSSE"));
  // Reading with getStringProper gives back the stored upper-case text unchanged.
  EXPECT_EQ(ini.getStringProper("S", "Up"), ini.getString("S", "Up"));
  EXPECT_EQ(ini.getString("S", "Pr"), QString::fromUtf8("Hans Im Glück"));
  EXPECT_EQ(ini.getStringUpper("S", "Text"), "ABC");

  ini.writeStringOem("S", "Oem", QString::fromUtf8("Äö"));
  EXPECT_TRUE(test::readFile(ini.fullPath()).contains("Oem=\x8E\x94\r\n"));  // CP850 bytes on disk
  EXPECT_EQ(ini.getStringOem("S", "Oem"), QString::fromUtf8("Äö"));

  const QString secret = QString::fromUtf8("Geheim & Grün = 42;");
  ini.writeStringCrypt("S", "Crypt", secret);
  EXPECT_NE(ini.getString("S", "Crypt"), secret);
  EXPECT_EQ(ini.getStringCrypt("S", "Crypt"), secret);

  ini.writeString("S", "Lang", QString(5000, 'x'));
  // A 5000-character value reads back as only 4095 characters.
  EXPECT_EQ(ini.getString("S", "Lang").size(), 4095);

  ini.deleteEntry("S", "Lang");
  EXPECT_EQ(ini.getString("S", "Lang"), "");
  ini.deleteSection("S");
  EXPECT_TRUE(ini.getSection("S").isEmpty());

  IniFile nowhere(tmp.filePath("fehlt/test.ini"));
  // The missing directory is not created; the write sets failed() and fills errorString().
  EXPECT_TRUE(nowhere.writeString("S", "K", "V").failed());
  EXPECT_FALSE(nowhere.errorString().isEmpty());
}

TEST(IniFile, Usual2Logic) {
  for (const char* yes : {"ein", "On", "JA", "yes", "True", "j", "y", "1"}) EXPECT_TRUE(usual2Logic(Value(yes))) << yes;
  // Only the listed words count as yes, without regard to case; "x", "aus" and the empty text are
  // no.
  for (const char* no : {"nein", "0", "", "Nein", "aus", "no", "x"}) EXPECT_FALSE(usual2Logic(Value(no))) << no;
  EXPECT_TRUE(usual2Logic(Value(true)));
  EXPECT_TRUE(usual2Logic(Value(1)));
  // For numbers only 1 counts as true, so 2 is false.
  EXPECT_FALSE(usual2Logic(Value(2)));
  EXPECT_FALSE(usual2Logic(Value()));
}
