/*
 * Tests assorted helpers: the hex dump of values, two INI wrappers, the log file, and the DLL
 * version reader. The INI tests check that reads leave the file bytes as they were, and they cover
 * the length limit, typed values and hex-encoded binary values. The log tests follow how names are
 * derived from the program path, appending versus starting anew with a backup, and the layout of
 * an error dump. Each test works in its own temporary directory; the WIN.INI test redirects its
 * folder through VUZIRE_APPDATA and unsets it at the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>

#include "platform/base/codepage.h"
#include "support/testsupport.h"
#include "util/hexdump.h"
#include "util/logfile.h"
#include "util/utlinifile.h"
#include "util/utlwininifile.h"
#include "util/windllversion.h"

using namespace vz;

TEST(HexDump, Values) {
  struct Case {
    Value value;
    const char* hex;
  } cases[] = {
      {255, "000000FF"},         {-1, "FFFFFFFF"},          {4294967295.0, "FFFFFFFF"},          {0, "00000000"},
      {-2147483647, "80000001"}, {1.5, "3FF8000000000000"}, {4294967296.0, "41F0000000000000"},  {true, "00000001"},
      {Value(), "00000000"},     {"AB", "41 42 "},          {QString::fromUtf8("Ä€"), "C4 80 "},
  };
  for (const auto& c : cases) EXPECT_EQ(hexDumpValue(c.value), c.hex) << c.value.display().toStdString();
  // Raw byte dumps keep the same "XX " layout, and an empty array gives an empty string.
  EXPECT_EQ(hexDumpString(QByteArray("\x00\x0A\xFF", 3)), "00 0A FF ");
  EXPECT_EQ(hexDumpString(QByteArray()), "");
}

// The configuration store's reads never touch the file: reading a missing placement leaves no
// section behind, and a missing number is not written with its default.
TEST(UtlIniFile, ReadsNeverWrite) {
  QTemporaryDir tmp;
  const QString path = test::copyFixture(QStringLiteral("ini/VUZIRE.INI"), tmp);
  const QByteArray before = test::readFile(path);
  UtlIniFile ini(path);
  EXPECT_EQ(ini.getString("Kontenplan", "Position"), "");
  // The default comes back with its trailing spaces cut but its leading ones kept.
  EXPECT_EQ(ini.getString("Kontenplan", "Position", "  vorgabe  "), "  vorgabe");
  EXPECT_EQ(ini.getInt("Kontenplan", "Zahl", 5), 5);
  // A key that exists but holds no number gives 0, not the default.
  EXPECT_EQ(ini.getInt("Setup", "Computername", 5), 0);  // present but no number
  EXPECT_EQ(ini.getString("Etat", "Position"), "2,1,-1,-1,-1,-1,10,10,810,610");
  EXPECT_EQ(test::readFile(path), before);

  const UtlIniFile missing(tmp.filePath("VUZIRE"));  // kept as given: no ".INI"
  EXPECT_EQ(missing.fullPath(), tmp.filePath("VUZIRE"));
  EXPECT_EQ(missing.fileName(), "VUZIRE");
  EXPECT_EQ(missing.getString("A", "B"), "");
  // Reading a file that does not exist does not create it.
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("VUZIRE")));
}

TEST(UtlIniFile, EntriesSectionsAndDeletes) {
  QTemporaryDir tmp;
  const QString path = test::copyFixture(QStringLiteral("ini/VUZIRE.INI"), tmp);
  UtlIniFile ini(path);
  // Sections come in file order, and getSection gives key and value pairs in the order of the
  // entries.
  EXPECT_EQ(ini.getSections().first(), "Programm");
  EXPECT_EQ(ini.getEntries("Sicherheitskopie").size(), 5);
  const auto pairs = ini.getSection("Sicherheitskopie");
  ASSERT_EQ(pairs.size(), 5);
  EXPECT_EQ(pairs[0], qMakePair(QStringLiteral("Datum"), QStringLiteral("12.12.2026")));

  // failed() on the returned object reports whether the write went wrong.
  EXPECT_FALSE(ini.writeString("Etat", "Position", "1,2").failed());
  ini.deleteEntry("Etat", "Position");
  EXPECT_EQ(ini.getString("Etat", "Position"), "");
  EXPECT_TRUE(ini.getSections().contains("Etat"));  // the section line stays
  EXPECT_TRUE(ini.getEntries("Etat").isEmpty());
  ini.deleteSection("Etat");
  EXPECT_FALSE(ini.getSections().contains("Etat"));

  ini.setInt("Zahlen", "Minus", -12);
  EXPECT_EQ(ini.getInt("Zahlen", "Minus"), -12);
  // A 3000-character value comes back as its first 2047 characters.
  ini.writeString("Lang", "Wert", QString(3000, 'x'));
  EXPECT_EQ(ini.getString("Lang", "Wert"), QString(2047, 'x'));
}

TEST(UtlIniFile, TypedAndBinaryValues) {
  QTemporaryDir tmp;
  UtlIniFile ini(tmp.filePath("werte.ini"));
  // Dates are stored as YYYYMMDD and logical values as ".T."; on reading, the lowercase ".t." also
  // counts as true when the Logic type is asked for.
  ini.writeValue("V", "Datum", Date::fromYmd(2014, 11, 25));
  EXPECT_EQ(ini.getString("V", "Datum"), "20141125");
  EXPECT_EQ(ini.getValue("V", "Datum", Date()), Value(Date::fromYmd(2014, 11, 25)));

  ini.writeValue("V", "Logik", true);
  EXPECT_EQ(ini.getString("V", "Logik"), ".T.");
  ini.writeString("V", "Klein", ".t.");
  EXPECT_EQ(ini.getValue("V", "Klein", Value(), Value::Type::Logic), Value(true));
  EXPECT_EQ(ini.getValue("V", "Fehlt", false), Value(false));

  // The default's type decides how the text is read. A numeric default gives the number 12.5, the
  // implicit " " default gives the string "12.5", and the Object type gives nil.
  ini.setValue("V", "Zahl", 12.5);
  EXPECT_EQ(ini.getValue("V", "Zahl", 0), Value(12.5));
  EXPECT_EQ(ini.getValue("V", "Fehlt", 7), Value(7));
  EXPECT_EQ(ini.getValue("V", "Zahl"), Value("12.5"));  // default " ": a string
  EXPECT_TRUE(ini.getValue("V", "Zahl", Value(), Value::Type::Object).isNil());

  // Binary values are stored as two uppercase hex digits per byte, so {0, 10, 255} becomes
  // "000AFF".
  const std::array<unsigned char, 3> bytes = {0, 10, 255};
  ini.writeBinary("V", "Bin", bytes);
  EXPECT_EQ(ini.getString("V", "Bin"), "000AFF");
  std::array<unsigned char, 4> back = {9, 9, 9, 9};
  EXPECT_EQ(ini.getBinary("V", "Bin", back), "000AFF");
  EXPECT_EQ(back, (std::array<unsigned char, 4>{0, 10, 255, 0}));  // missing digits give 0
  // Lowercase digits are accepted: "0a" gives 10 and "ff" gives 255.
  ini.writeString("V", "Klein", "0aff");
  ini.getBinary("V", "Klein", back);
  EXPECT_EQ(back[0], 10);
  EXPECT_EQ(back[1], 255);
}

TEST(UtlWinIniFile, LivesInTheAppDataFolderAndReadsWithoutWriting) {
  QTemporaryDir tmp;
  qputenv("VUZIRE_APPDATA", tmp.path().toLocal8Bit());
  // The file is WIN.INI directly inside the folder named by VUZIRE_APPDATA.
  UtlWinIniFile win;
  EXPECT_EQ(win.fullPath(), tmp.path() + "/WIN.INI");
  EXPECT_EQ(win.getString("windows", "device"), "");
  EXPECT_FALSE(QFileInfo::exists(win.fullPath()));
  win.writeInt("Zahlen", "Gross", 4000000000LL);
  EXPECT_EQ(win.getInt("Zahlen", "Gross"), 2147483647u);  // clamped by the signed read
  win.writeInt("Zahlen", "Klein", 42);
  // The reads below, including one falling back to the default 9, must leave the bytes as they
  // were.
  const QByteArray before = test::readFile(win.fullPath());
  EXPECT_EQ(win.getInt("Zahlen", "Klein"), 42u);
  EXPECT_EQ(win.getInt("Zahlen", "Fehlt", 9), 9u);
  EXPECT_EQ(test::readFile(win.fullPath()), before);
  // Unset so the redirection does not reach later tests.
  qunsetenv("VUZIRE_APPDATA");
}

// The log name is the program path with its extension swapped for ".log". Text is written in a
// single-byte code page, so "ä" becomes one byte, and each message ends in CRLF.
TEST(LogFile, NamesAppendAndBackup) {
  QTemporaryDir tmp;
  const QString program = tmp.filePath("prog.exe");
  {
    LogFile log(program);
    EXPECT_EQ(log.fName(), tmp.filePath("prog.log"));
    EXPECT_TRUE(log.log2File());
    EXPECT_TRUE(log.debugMsg(QString::fromUtf8("erste Zeile ä")));
    EXPECT_EQ(log.logPath(), tmp.path());
  }
  {
    LogFile log(program);  // appends
    log.debugMsg(QStringLiteral("zweite"));
    EXPECT_EQ(test::readFile(tmp.filePath("prog.log")), "erste Zeile \xE4\r\nzweite\r\n");
  }
  {
    // With false, false the old log is moved to prog.bak and prog.log starts empty.
    LogFile log(program, false, false);  // starts anew, keeping the old log as backup
    EXPECT_EQ(log.backupName(), tmp.filePath("prog.bak"));
    EXPECT_EQ(test::readFile(tmp.filePath("prog.bak")), "erste Zeile \xE4\r\nzweite\r\n");
    EXPECT_EQ(test::readFile(tmp.filePath("prog.log")), "");
  }
  LogFile dotted(tmp.filePath("a.b") + "/prog");  // a dot in a directory is no extension
  EXPECT_EQ(dotted.fName(), tmp.filePath("a.b") + "/prog.log");
  EXPECT_FALSE(dotted.log2File());  // directory missing: messages go to the debug output
  EXPECT_TRUE(dotted.debugMsg(QStringLiteral("Meldung ohne Datei")));
  // An empty message is refused and reports false.
  EXPECT_FALSE(dotted.debugMsg(QString()));

  // With the second constructor argument true, the log goes into the directory set here; resetting
  // it afterwards keeps later LogFile objects in the program's folder.
  LogFile::setLogDirectory(tmp.filePath("logs"));
  QDir(tmp.path()).mkdir(QStringLiteral("logs"));
  LogFile inDir(program, true);
  EXPECT_EQ(inDir.fName(), tmp.filePath("logs/prog.log"));
  LogFile::setLogDirectory(QString());

  LogFile bare(program);
  bare.setFName(QStringLiteral("name"));
  EXPECT_EQ(bare.logPath(), "name");
  // serverPath is the running application's folder with a trailing slash.
  EXPECT_EQ(bare.serverPath(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + "/");
}

// The dump goes to the ".log" name derived from "fehler.txt", in the ANSI code page with CRLF
// lines; each label is padded to 16 columns before its colon.
TEST(LogFile, ErrorDump) {
  QTemporaryDir tmp;
  LogFile log(tmp.filePath("fehler.txt"));
  ErrorInfo e;
  e.genCode = gencode::kOpen;
  e.osCode = 32;
  e.subSystem = QStringLiteral("DBFCDX");
  e.fileName = QStringLiteral("ETAT1.DBF");
  e.canRetry = true;
  log.dumpError(e, QStringLiteral("START (Zeile: 12)\n\nNICHT (Zeile: 3)"));
  const QString text = decode(CodePage::Ansi, test::readFile(tmp.filePath("fehler.log")));
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines[0], "***********************ERROR********************************");
  EXPECT_TRUE(lines.contains("SubSystem       :DBFCDX"));
  EXPECT_TRUE(lines.contains(QString::fromUtf8("GenCode         :Fehler beim Öffnen")));
  EXPECT_TRUE(lines.contains("Stack           :'START (Zeile: 12)'"));
  EXPECT_FALSE(text.contains("NICHT"));  // the stack ends at its first empty line
  EXPECT_TRUE(lines.contains("OsCode          :32"));
  EXPECT_TRUE(lines.contains("CanRetry        :.T."));
  EXPECT_TRUE(lines.contains("FileName        :ETAT1.DBF"));
  // The text ends in CRLF, so the split leaves an empty last item and the closing dashes are the
  // second-to-last line.
  EXPECT_EQ(lines[lines.size() - 2], "--------------------");

  // With a subCode set, the dump gains an ExceptionCode line, here 00000020, which is 32 in eight
  // hex digits.
  e.subCode = 5333;
  log.dumpError(e);
  EXPECT_TRUE(decode(CodePage::Ansi, test::readFile(tmp.filePath("fehler.log"))).contains("ExceptionCode   :00000020"));
}

// A library that cannot be loaded, or one loaded without a version function, leaves majorVersion
// at 0 while dll() still reports the name given.
TEST(WinDllVersion, UnknownOrForeignLibrariesKeepZero) {
  WinDllVersion v;
  EXPECT_FALSE(v.isWinNt());
  v.setDll(QStringLiteral("libgibtesnicht.so"));
  EXPECT_EQ(v.majorVersion, 0u);
  EXPECT_EQ(v.dll(), "libgibtesnicht.so");
  WinDllVersion libc(QStringLiteral("libc.so.6"));  // loaded, but without a version function
  EXPECT_EQ(libc.majorVersion, 0u);
  EXPECT_FALSE(libc.isWinNt());
}
