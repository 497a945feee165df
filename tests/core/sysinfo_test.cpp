/*
 * Tests the system information facts: splitting a command line into program name and parameters,
 * the dialog text built from collected facts and the global paths, the folder behind each list
 * entry, and gathering real facts under the offscreen platform.
 */
#include <gtest/gtest.h>

#include "core/globalstore.h"
#include "core/sysinfo.h"

using namespace vz;

TEST(SysInfo, CommandLineParts) {
  struct Case {
    const char* line;
    const char* exeName;
    const char* params;
  };
  // The exe name loses its folder and extension, even with a dot in a folder name; a quoted path
  // splits off the trimmed parameters, while an unquoted line is kept whole as the parameters.
  const Case cases[] = {
      {R"("C:\Prog\X.exe" /S:002)", "X", "/S:002"},
      {R"(C:\PROG\X.EXE)", "X", R"(C:\PROG\X.EXE)"},
      {R"("/opt/vuzire/bin/vuzire")", "vuzire", ""},
      {R"("/opt/v.1/vuzire.bin"   /S:3  )", "vuzire", "/S:3"},
  };
  for (const Case& c : cases) {
    const CommandLineParts parts = splitCommandLine(QString::fromLatin1(c.line));
    EXPECT_EQ(parts.exeName, c.exeName) << c.line;
    EXPECT_EQ(parts.params, c.params) << c.line;
  }
  EXPECT_FALSE(sysInfo_GetExeName().isEmpty());
}

TEST(SysInfo, DialogText) {
  setGlobal(Symbol("CINIPFAD"), QStringLiteral("/home/s/.local/share/QUILLMAR/VUZire/001/"));
  // An empty data path shows as "---".
  setGlobal(Symbol("CDATPFAD"), QString());
  setGlobal(Symbol("CREPPFAD"), QStringLiteral("/srv/daten/Report/"));
  // With IEVERSION 0 the browser line is left out; a nonzero value adds it after the driver line,
  // as checked below.
  setGlobal(Symbol("IEVERSION"), 0);
  SysInfoFacts f;
  f.computerName = QStringLiteral("sekretariat");
  f.programFile = QStringLiteral("vuzire");
  f.programPath = QStringLiteral("/opt/vuzire/");
  f.colorDepth = 24;
  f.fontSize = 96;
  f.screenX = 1920;
  f.screenY = 1080;
  f.userName = QStringLiteral("frau.meier");
  const QString text = sysInfoText(f);
  EXPECT_EQ(text,
            "Computername: \tsekretariat\r\n"
            "Programm-Datei: \tvuzire\r\n"
            "Programm-Pfad: \t/opt/vuzire/\r\n"
            "Stamm-Pfad: \t/home/s/.local/share/QUILLMAR/VUZire/001/\r\n"
            "Daten-Pfad: \t---\r\n"
            "Report-Pfad: \t/srv/daten/Report/\r\n"
            "Farbqualität: \t24 Bit\r\n"
            "Systemschriftgröße: \t96 DPI  (96=normal bzw. klein)\r\n"
            "Monitorauflösung: \t1920 x 1080 Pixel\r\n"
            "Benutzername: \tfrau.meier\r\n"
            "Datenbank-Treiber: \tStandard (DBFCDX)\r\n");

  setGlobal(Symbol("IEVERSION"), 7);
  EXPECT_TRUE(sysInfoText(f).endsWith("Datenbank-Treiber: \tStandard (DBFCDX)\r\nWebbrowser:\teingerichtet\r\n"));
}

TEST(SysInfo, FolderOfTheChosenEntry) {
  EXPECT_EQ(sysInfoFolderEntries(), QStringList({"Programm-Pfad", "Stamm-Pfad", "Daten-Pfad", "Report-Pfad"}));
  setGlobal(Symbol("CDATPFAD"), QStringLiteral(" /srv/daten/ "));
  // Entries count from 1, so 3 is the data path and 0 gives a null string; the path is trimmed,
  // and an empty one gives an empty string rather than a null one.
  EXPECT_TRUE(sysInfoFolder(0).isNull());
  EXPECT_EQ(sysInfoFolder(3), "/srv/daten/");
  setGlobal(Symbol("CDATPFAD"), QString());
  EXPECT_EQ(sysInfoFolder(3), "");
}

TEST(SysInfo, ScreenFactsUnderTheOffscreenPlatform) {
  const SystemInformation info = SystemInformation::gather();
  EXPECT_GT(info.screenSize.width(), 0);
  EXPECT_GT(info.screenFontSize, 0);
  EXPECT_FALSE(info.userName.isEmpty());
  // The program path ends with a slash, so file names can be appended to it.
  EXPECT_TRUE(info.exePath.endsWith(QLatin1Char('/')));
}
