/*
 * Tests UpdateInfo, which reads the version description and the file list. A Reader fixture writes
 * bytes into a temporary directory and collects every protocol line. Reading version.inf matches
 * the header without regard to case or surrounding blanks, and keys without regard to case. A
 * later key replaces an earlier one, and the other lines form the readme. Reading the file list
 * drops malformed lines, but any name that is not plain empties the whole list. checkFiles
 * compares each listed file's presence and size in a directory.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/testsupport.h"
#include "update/updateinfo.h"

namespace vz {
namespace {

// Each Reader owns its own directory and protocol list, so cases never see each other's files. The
// lambda appends each line UpdateInfo reports, which lets tests compare exact messages in order.
struct Reader {
  QTemporaryDir dir;
  QStringList protokoll;
  UpdateInfo info{[this](const QString& t) { protokoll << t; }};
  // Returns the full path so it can go straight into a read call; with the default name, a later
  // put overwrites the earlier file.
  QString put(const QByteArray& bytes, const QString& name = QStringLiteral("f.inf")) {
    const QString path = dir.path() + QLatin1Char('/') + name;
    test::writeFile(path, bytes);
    return path;
  }
};

TEST(UpdateInfoTest, ReadsVersionFile) {
  Reader r;
  ASSERT_TRUE(
      r.info.readUpdateInfo(r.put("  [versioninfo]  \r\nThisVersion = 4.1.007\r\nminrequired=4.1.000\r\n"
                                  "Neu:\r\n\r\nthisversion=4.1.008\r\n")));
  EXPECT_EQ(r.info.aktVersion(), "4.1.008");  // a later line replaces an earlier one
  EXPECT_EQ(r.info.needVersion(), "4.1.000");
  // The readme keeps its CRLF line ends and the blank line, but not the later thisversion line,
  // which is read as a key wherever it stands.
  EXPECT_EQ(r.info.versionReadme(), "Neu:\r\n\r\n");

  ASSERT_TRUE(r.info.readUpdateInfo(r.put("[VersionInfo]\nThisVersion = 4.1.007\n")));  // LF alone
  EXPECT_EQ(r.info.aktVersion(), " 4.1.007");                                           // not trimmed
  // A value with a leading blank still counts as newer than 4.1.006.
  EXPECT_TRUE(r.info.checkVersion("4.1.006"));

  // A header with no keys still reads successfully, and checkVersion then refuses the empty
  // version; even a wholly empty file reads as true.
  ASSERT_TRUE(r.info.readUpdateInfo(r.put("[VersionInfo]\r\n")));
  EXPECT_TRUE(r.info.aktVersion().isEmpty());
  EXPECT_FALSE(r.info.checkVersion("4.1.006"));
  EXPECT_TRUE(r.info.readUpdateInfo(r.put("")));
}

TEST(UpdateInfoTest, RefusesVersionFileWithoutHeaderOrFile) {
  Reader r;
  // Without the bracketed header the file is refused, and the ThisVersion line after it is not
  // taken.
  EXPECT_FALSE(r.info.readUpdateInfo(r.put("VersionInfo\r\nThisVersion=4.1.007\r\n")));
  EXPECT_TRUE(r.info.aktVersion().isEmpty());
  const QString missing = r.dir.path() + QStringLiteral("/none.inf");
  EXPECT_FALSE(r.info.readUpdateInfo(missing));
  // Each failure logs one protocol line; the missing-file text carries the full path given.
  EXPECT_EQ(r.protokoll, QStringList({QStringLiteral("Keine Versionsinformationen gefunden."),
                                      QStringLiteral("Datei ") + missing + QStringLiteral(" nicht gefunden.")}));
}

TEST(UpdateInfoTest, ReadsFileListAndChecksFiles) {
  Reader r;
  // Blanks around name and size are trimmed, and the three-field line and the blank line are
  // skipped. Entries with an empty or non-numeric size are kept.
  ASSERT_TRUE(
      r.info.readFileList(r.put("QXKupdate.bin;1048576\r\nreadme.txt ; 2048\r\na;b;c\r\n\r\nx.dat;\r\ny.dat;abc\r\n")));
  ASSERT_EQ(r.info.files().size(), 4u);
  EXPECT_EQ(r.info.files()[1], std::make_pair(QStringLiteral("readme.txt"), QStringLiteral("2048")));
  EXPECT_EQ(r.info.fileCount(), 4u);
  EXPECT_EQ(r.info.totalFileSize(), 1048576u + 2048u);  // "" and "abc" count 0

  ASSERT_TRUE(r.info.readFileList(r.put("a.bin;3\r\nb.bin;2\r\n", QStringLiteral("list.inf"))));
  r.put("abc", QStringLiteral("a.bin"));
  // checkFiles takes the directory with a trailing slash. a.bin matches its listed size of 3,
  // while b.bin is absent.
  EXPECT_FALSE(r.info.checkFiles(r.dir.path() + QLatin1Char('/')));
  EXPECT_EQ(r.protokoll.last(), "Datei b.bin nicht gefunden.");
  r.put("abc", QStringLiteral("b.bin"));
  EXPECT_FALSE(r.info.checkFiles(r.dir.path() + QLatin1Char('/')));
  // The list holds only sizes: 3 bytes against a listed 2 fails, and the 2-byte "ab" then passes.
  EXPECT_EQ(r.protokoll.last(), "Datei b.bin hat nicht die korrekte Größe.");
  r.put("ab", QStringLiteral("b.bin"));
  EXPECT_TRUE(r.info.checkFiles(r.dir.path() + QLatin1Char('/')));
}

TEST(UpdateInfoTest, FileListWithAPathIsNotUsed) {
  // Each name is a path, hidden, a partial-download name or contains a blank. One such line fails
  // the read and discards even the valid ok.bin entry.
  for (const char* name : {"../VUZIRE.INI", "sub/a.bin", "/etc/passwd", ".hidden", "a.bin.part", "a b.bin"}) {
    SCOPED_TRACE(name);
    Reader r;
    EXPECT_FALSE(r.info.readFileList(r.put("ok.bin;1\r\n" + QByteArray(name) + ";5\r\n")));
    EXPECT_TRUE(r.info.files().empty());
    EXPECT_FALSE(isPlainFileName(QString::fromLatin1(name)));
  }
  // A name with underscore, hyphen, plus and several inner dots is still plain.
  EXPECT_TRUE(isPlainFileName(QStringLiteral("VUZIRE_4.1.007-setup+x.tar.gz")));
}

TEST(UpdateInfoTest, WizardVersionTest) {
  // The installed version is 4.1.006 throughout, and each version file holds only ThisVersion,
  // with no MinRequired.
  struct Case {
    const char* offered;
    bool expected;
  } cases[] = {{"4.1.007", true}, {"4.2.000", true},  {"5.0.001", false}, {"4.1.006", false},
               {"4.1.6", false},  {"4.0.999", false}, {"3.9.999", false}, {"4.1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    Reader r;
    ASSERT_TRUE(r.info.readUpdateInfo(r.put("[VersionInfo]\r\nThisVersion=" + QByteArray(c.offered) + "\r\n")));
    // Only a strictly newer offer with the same leading number is accepted; short forms such as
    // 4.1.6 or 4.1 are refused.
    EXPECT_EQ(r.info.checkVersion(QStringLiteral("4.1.006")), c.expected);
  }
}

}  // namespace
}  // namespace vz
