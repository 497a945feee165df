/*
 * Tests the path text helpers and the resolver that maps paths onto existing files whatever their
 * letter case. The first test checks pure string functions. The other two work in a temporary
 * folder, resolving, probing and creating paths whose case differs from what is on disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "support/testsupport.h"

using namespace vz;

TEST(Paths, TextHelpers) {
  // checkPath trims the blanks and ends the path with exactly one slash; an empty path becomes the
  // root.
  EXPECT_EQ(checkPath(u"  /a/b "), "/a/b/");
  EXPECT_EQ(checkPath(u"/a/b/"), "/a/b/");
  EXPECT_EQ(checkPath(u""), "/");
  // getRoot keeps the first level with its slash whether or not the path ends in one; a relative
  // name has no root.
  EXPECT_EQ(getRoot(u"/a/b/"), "/a/");
  EXPECT_EQ(getRoot(u"/a/b"), "/a/");
  EXPECT_EQ(getRoot(u"ab"), "");
  EXPECT_EQ(pathRoot(u"/x/y"), "/");
  // For a network path the root is the server and share together, and with no share only the
  // server part.
  EXPECT_EQ(pathRoot(u"//srv/share/dir"), "//srv/share");
  EXPECT_EQ(pathRoot(u"//srv"), "//srv");
  EXPECT_EQ(pathRoot(u"rel/x"), "");

  struct Join {
    const char16_t *dir, *name, *joined;
  } joins[] = {
      {u"/", u"a", u"/a"},     {u"/a/", u"/b/", u"/a/b"}, {u"", u"x\\y", u"x/y"}, {u"/a", u"b", u"/a/b"},
      {u"/a", u"/b", u"/a/b"}, {u"/a/", u"", u"/a"},      {u"", u"/", u"/"},      {u"C:\\A\\", u"B", u"C:/A/B"},
  };
  for (const auto& j : joins)
    EXPECT_EQ(joinPath(QStringView(j.dir), QStringView(j.name)), QString::fromUtf16(j.joined))
        << QString::fromUtf16(j.dir).toStdString() << " + " << QString::fromUtf16(j.name).toStdString();

  // Only the part after the last dot counts as the extension, so B.TAR.GZ splits into B.TAR and
  // .GZ; a dot in a folder name is ignored, and backslashes act as separators but are kept in the
  // directory.
  struct Split {
    const char16_t *path, *dir, *base, *ext;
  } splits[] = {
      {u"/A/B.TAR.GZ", u"/A/", u"B.TAR", u".GZ"},   {u"ARCHIV", u"", u"ARCHIV", u""},
      {u"/DIR.X/FILE", u"/DIR.X/", u"FILE", u""},   {u".INI", u"", u"", u".INI"},
      {u"C:\\X\\Y.DBF", u"C:\\X\\", u"Y", u".DBF"}, {u"/a/b/", u"/a/b/", u"", u""},
  };
  for (const auto& s : splits) {
    const QStringView p(s.path);
    EXPECT_EQ(fileDirectory(p), QString::fromUtf16(s.dir)) << p.toString().toStdString();
    EXPECT_EQ(fileBaseName(p), QString::fromUtf16(s.base)) << p.toString().toStdString();
    EXPECT_EQ(fileExtension(p), QString::fromUtf16(s.ext)) << p.toString().toStdString();
  }
}

TEST(Paths, ResolverFindsAnyCaseAndCreatesWithGivenSpelling) {
  QTemporaryDir tmp;
  const QString root = tmp.path();
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Daten/Report")));
  test::writeFile(root + "/Daten/ETAT1.DBF", "x");

  // A match in another case takes the spelling found on disk; a missing last name keeps its given
  // spelling under the resolved folder, and below a missing folder the path stays as given.
  EXPECT_EQ(resolvePath(root + "/daten/Etat1.dbf"), root + "/Daten/ETAT1.DBF");
  EXPECT_EQ(resolvePath(root + "/DATEN/Neu.dbf"), root + "/Daten/Neu.dbf");
  EXPECT_EQ(resolvePath(root + "/DATEN/REPORT/"), root + "/Daten/Report/");
  EXPECT_EQ(resolvePath(root + "/fehlt/Etat1.dbf"), root + "/fehlt/Etat1.dbf");
  EXPECT_TRUE(pathExists(root + "/daten/etat1.dbf"));
  EXPECT_FALSE(pathExists(root + "/daten/etat2.dbf"));

  // Where two spellings exist, the exact one wins.
  test::writeFile(root + "/Daten/etat1.dbf", "y");
  EXPECT_EQ(resolvePath(root + "/Daten/etat1.dbf"), root + "/Daten/etat1.dbf");
  EXPECT_EQ(resolvePath(root + "/Daten/ETAT1.DBF"), root + "/Daten/ETAT1.DBF");
}

TEST(Paths, DirectoriesAreMadeLevelByLevel) {
  QTemporaryDir tmp;
  const QString root = tmp.path();
  ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("Daten")));

  // Only the missing levels are made, below the existing Daten and not in a new DATEN.
  EXPECT_TRUE(makeDirectoryPath(root + "/DATEN/Report/Neu/"));
  EXPECT_TRUE(QFileInfo(root + "/Daten/Report/Neu").isDir());  // existing level reused, new ones as spelled
  EXPECT_FALSE(QFileInfo::exists(root + "/DATEN"));
  EXPECT_TRUE(directoryExists(root + "/daten/report/neu/"));
  EXPECT_TRUE(makeDirectoryPath(root + "/Daten/Report"));  // all there already

  // The current folder is switched to the temporary one so that a wrongly made relative folder
  // would show up there, and it is restored afterwards.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(root));
  EXPECT_FALSE(makeDirectoryPath(QStringLiteral("relativ/x")));
  EXPECT_FALSE(QFileInfo::exists(root + "/relativ"));
  QDir::setCurrent(before);

  // A file standing where a directory level belongs makes creation fail, and directoryExists is
  // false both for that file and for an empty path.
  test::writeFile(root + "/Daten/datei", "x");
  EXPECT_FALSE(makeDirectoryPath(root + "/Daten/datei/unter"));
  EXPECT_FALSE(directoryExists(root + "/Daten/datei"));
  EXPECT_FALSE(directoryExists(QString()));
}
