#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <csignal>

#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/schooltree.h"
#include "support/approot.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

class SchoolTree : public test::AppRoot {
 protected:
  // The older single-school layout: data, report and update files, a sub-directory that does not
  // move, and the two settings files in the product root.
  void makeOldLayout(const QString& dataDirectoryValue) {
    ASSERT_TRUE(QDir().mkpath(root() + "Daten/Report"));
    ASSERT_TRUE(QDir().mkpath(root() + "Daten/Update"));
    ASSERT_TRUE(QDir().mkpath(root() + "Daten/Alt"));
    test::writeFile(root() + "Daten/ETAT1.DBF", "etat");
    test::writeFile(root() + "Daten/QXuser.INI", "[Benutzer]\r\nUserZahl=0\r\n");
    test::writeFile(root() + "Daten/Report/ETAT1_1.RPT", "bericht");
    test::writeFile(root() + "Daten/Update/version.inf", "[VERSIONINFO]\r\n");
    test::writeFile(root() + "Daten/Alt/x.txt", "bleibt");
    test::writeFile(root() + "VUZire.ini", "[Setup]\r\nDatenverzeichnis=" + dataDirectoryValue.toUtf8() + "\r\n");
    test::writeFile(root() + "ZEBO_PC.ini", "[Zebo_PC]\r\nProxy=\r\n");
  }
  QStringList notices;
  QStringList dataDirs;
  NoticeHook notice = [this](const QString& file, const QString& data) {
    notices << file;
    dataDirs << data;
  };
};

// Keeps every file this process writes below `bytes` (root is not exempt), as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

}  // namespace

// The sister product's tree: school "001" with "01" in mode 0, the given school otherwise.
TEST_F(SchoolTree, SisterProductTree) {
  const QString qx = appData() + "/QUILLMAR/QX/";
  const QStringList data{
      "QX_TEMP",        "QXDaten/Report",       "QXDaten/Formulare",   "QXDaten/Texte",   "QXDaten/Achat",
      "QXDaten/HTML",   "QXDaten/Muster",       "QXDaten/Update",      "QXDaten/Support", "QXDaten/QXSystem",
      "QXDaten/Bilder", "QXDaten/ESTAT/Import", "QXDaten/ESTAT/Export"};
  EXPECT_TRUE(verzeichnisVista(0, "004"));
  for (const QString& d : data + QStringList{"01"}) EXPECT_TRUE(QFileInfo(qx + "001/" + d).isDir()) << d.toStdString();
  EXPECT_FALSE(QFileInfo::exists(qx + "004"));

  test::writeFile(qx + "001/QXDaten/Report/A.RPT", "bleibt");
  EXPECT_TRUE(verzeichnisVista(1, "004"));
  for (const QString& d : data) EXPECT_TRUE(QFileInfo(qx + "004/" + d).isDir()) << d.toStdString();
  EXPECT_FALSE(QFileInfo::exists(qx + "004/01"));
  EXPECT_TRUE(verzeichnisVista(0, ""));  // a second run changes nothing
  EXPECT_EQ(test::readFile(qx + "001/QXDaten/Report/A.RPT"), "bleibt");
}

TEST_F(SchoolTree, FreshRootGetsTheTreeAndTheNoticeOnce) {
  const TreeResult first = check001(notice);
  EXPECT_EQ(first.outcome, TreeResult::Outcome::Done) << first.error.toStdString();
  for (const char* dir : {"001", "001/Daten", "001/Daten/Report", "001/Daten/Update"})
    EXPECT_TRUE(QFileInfo(root() + dir).isDir()) << dir;
  EXPECT_EQ(notices, QStringList{root() + "VUZire_Hinweis_Version_4_1_001.html"});
  EXPECT_EQ(dataDirs, QStringList{root() + "001/Daten/"});  // where the school's tables go
  const IniFile ini(root() + "001/VUZIRE.INI");
  EXPECT_EQ(ini.getSection("Setup"), QStringList{"Zusatztitel"});
  EXPECT_EQ(ini.getString("Setup", "Zusatztitel"), "Schule 001");
  EXPECT_EQ(rootEntries(), QStringList{"001"});  // nothing half-built left beside it

  EXPECT_EQ(check001(notice).outcome, TreeResult::Outcome::NotNeeded);
  EXPECT_EQ(notices.size(), 1);

  verzeichnis();
  for (const char* dir : {"Daten", "Daten/Report", "Daten/Update"}) EXPECT_TRUE(QFileInfo(root() + dir).isDir()) << dir;

  // A later school gets its own tree, school "001"'s report definitions and its settings.
  test::writeFile(root() + "001/Daten/Report/ETAT1_1.RPT", "bericht 001");
  const TreeResult third = schuleAnlegen("003");
  EXPECT_EQ(third.outcome, TreeResult::Outcome::Done) << third.error.toStdString();
  EXPECT_EQ(test::readFile(root() + "003/Daten/Report/ETAT1_1.RPT"), "bericht 001");
  EXPECT_TRUE(QFileInfo(root() + "003/Daten/Update").isDir());
  const IniFile ini3(root() + "003/VUZIRE.INI");
  EXPECT_EQ(ini3.getString("Setup", "Zusatztitel"), "Schule 003");
  EXPECT_EQ(ini3.getString("Setup", "Datenverzeichnis"), root() + "003/Daten/");
  EXPECT_EQ(schuleAnlegen("003").outcome, TreeResult::Outcome::NotNeeded);
}

TEST_F(SchoolTree, OlderLayoutIsCopiedIntoSchool001) {
  makeOldLayout(root().toUpper() + "DATEN/");  // the older default, in other letters
  const TreeResult result = check001(notice);
  ASSERT_EQ(result.outcome, TreeResult::Outcome::Done) << result.error.toStdString();
  const QString s = root() + "001/";
  EXPECT_EQ(test::readFile(s + "Daten/ETAT1.DBF"), "etat");
  EXPECT_EQ(test::readFile(s + "Daten/Report/ETAT1_1.RPT"), "bericht");
  EXPECT_EQ(test::readFile(s + "Daten/Update/version.inf"), "[VERSIONINFO]\r\n");
  EXPECT_FALSE(QFileInfo::exists(s + "Daten/Alt"));
  EXPECT_EQ(test::readFile(s + "ZEBO_PC.ini"), "[Zebo_PC]\r\nProxy=\r\n");
  // The older files stay; only the two settings files in the product root are renamed.
  EXPECT_EQ(test::readFile(root() + "Daten/ETAT1.DBF"), "etat");
  EXPECT_FALSE(QFileInfo::exists(root() + "VUZire.ini"));
  EXPECT_FALSE(QFileInfo::exists(root() + "ZEBO_PC.ini"));
  EXPECT_TRUE(QFileInfo::exists(root() + "VUZire_alt.ini"));
  EXPECT_TRUE(QFileInfo::exists(root() + "ZEBO_PC_alt.ini"));
  const IniFile ini(s + "VUZire.ini");
  EXPECT_EQ(ini.getString("Setup", "Zusatztitel"), "Schule 001");
  EXPECT_EQ(ini.getString("Setup", "Datenverzeichnis"), s + "Daten/");
  EXPECT_EQ(notices.size(), 1);
}

TEST_F(SchoolTree, DataDirectoryElsewhereStaysAfterTheMove) {
  makeOldLayout("/mnt/schulserver/Daten/");
  ASSERT_EQ(check001(notice).outcome, TreeResult::Outcome::Done);
  EXPECT_EQ(IniFile(root() + "001/VUZIRE.INI").getString("Setup", "Datenverzeichnis"), "/mnt/schulserver/Daten/");
  EXPECT_EQ(dataDirs, QStringList{"/mnt/schulserver/Daten/"});
}

TEST_F(SchoolTree, FailedCopyLeavesTheOlderLayoutAndIsTriedAgain) {
  makeOldLayout(root() + "Daten/");
  test::writeFile(root() + "Daten/INVENTAR.DBF", QByteArray(256 * 1024, 'i'));
  const QStringList before = rootEntries();
  {
    const FileSizeLimit full(64 * 1024);
    const TreeResult result = check001(notice);
    EXPECT_EQ(result.outcome, TreeResult::Outcome::Failed);
    EXPECT_TRUE(result.error.contains("INVENTAR.DBF")) << result.error.toStdString();
  }
  EXPECT_EQ(rootEntries(), before);  // no school "001", no half-built tree, old names kept
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_EQ(test::readFile(root() + "VUZire.ini"),
            "[Setup]\r\nDatenverzeichnis=" + (root() + "Daten/").toUtf8() + "\r\n");

  const TreeResult again = check001(notice);
  ASSERT_EQ(again.outcome, TreeResult::Outcome::Done) << again.error.toStdString();
  EXPECT_EQ(test::readFile(root() + "001/Daten/INVENTAR.DBF").size(), 256 * 1024);
  EXPECT_TRUE(QFileInfo::exists(root() + "VUZire_alt.ini"));
}

TEST_F(SchoolTree, PathsOfTheSchool) {
  setGlobal(Symbol("CINIPFAD"), root() + "002/");
  ASSERT_TRUE(QDir().mkpath(root() + "002"));
  pfade("002");
  EXPECT_EQ(getGlobal(Symbol("CDATPFAD")).toString(), root() + "002/Daten/");
  EXPECT_EQ(getGlobal(Symbol("CREPPFAD")).toString(), root() + "002/Daten/Report/");
  EXPECT_EQ(getGlobal(Symbol("CUPDATEPFAD")).toString(), root() + "002/Daten/Update/");

  IniFile(root() + "002/VUZIRE.INI").writeString("Setup", "Datenverzeichnis", "  /srv/daten ");
  pfade("002");
  EXPECT_EQ(getGlobal(Symbol("CDATPFAD")).toString(), "/srv/daten/");
  EXPECT_EQ(getGlobal(Symbol("CREPPFAD")).toString(), "/srv/daten/Report/");

  for (const char* path : {"\\\\server\\share\\Daten\\", "//server/share/Daten/", "smb://server/share", " SMB:x"})
    EXPECT_TRUE(isNetworkPath(path)) << path;
  for (const char* path : {"/mnt/server/Daten/", "/srv//x", "", "smbdaten/"}) EXPECT_FALSE(isNetworkPath(path)) << path;
  EXPECT_EQ(getSpecialFolder(kCsidlCommonAppData), appData());
  EXPECT_EQ(getSpecialFolder(26), "");
  EXPECT_TRUE(sysInfo_GetExePath().endsWith('/'));
}

TEST_F(SchoolTree, ShellCopies) {
  const QString src = appData() + "/quelle/", dst = appData() + "/ziel/";
  ASSERT_TRUE(QDir().mkpath(src + "Unter"));
  test::writeFile(src + "a.txt", "neu");
  test::writeFile(src + "ohne_endung", "x");
  test::writeFile(src + "Unter/b.txt", "b");
  ASSERT_TRUE(QDir().mkpath(dst));
  test::writeFile(dst + "A.TXT", "alt");

  // Files only; a name taken in any case gets a new one.
  QString error;
  ASSERT_TRUE(shCopyDir(src + "*.*", dst, &error)) << error.toStdString();
  EXPECT_EQ(test::readFile(dst + "A.TXT"), "alt");
  EXPECT_EQ(test::readFile(dst + "a (2).txt"), "neu");
  EXPECT_EQ(test::readFile(dst + "ohne_endung"), "x");
  EXPECT_FALSE(QFileInfo::exists(dst + "Unter"));

  // A directory with everything in it; files already there are replaced (whatever their case).
  ASSERT_TRUE(QDir().mkpath(dst + "quelle"));
  test::writeFile(dst + "quelle/A.TXT", "alt");
  ASSERT_TRUE(copyDir2(src, dst, &error)) << error.toStdString();
  EXPECT_EQ(test::readFile(dst + "quelle/A.TXT"), "neu");
  EXPECT_FALSE(QFileInfo::exists(dst + "quelle/a.txt"));
  EXPECT_EQ(test::readFile(dst + "quelle/Unter/b.txt"), "b");

  EXPECT_TRUE(shCopyDir(appData() + "/leer/*.*", dst, &error));
  EXPECT_FALSE(copyDir2(appData() + "/fehlt", dst, &error));
  EXPECT_FALSE(error.isEmpty());
}
