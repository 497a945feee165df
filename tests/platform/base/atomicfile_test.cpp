#include "platform/base/atomicfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/base/privateprofile.h"
#include "support/testsupport.h"

using namespace vz;

namespace {

QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// A replaced file has the new content and the old permission bits, and nothing else is left
// in the directory.
TEST(AtomicFile, ReplacesAndKeepsPermissions) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("a.ini");
  test::writeFile(path, "alt");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  QString why;
  ASSERT_TRUE(AtomicFile::replace(path, "neu\r\n", &why)) << why.toStdString();
  EXPECT_EQ(test::readFile(path), "neu\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(tmp.path()), QStringList{"a.ini"});

  // A file built elsewhere under a temporary name takes the target's place; a missing one
  // leaves the target as it is and says so.
  test::writeFile(tmp.filePath(".gebaut.tmp"), "gebaut");
  ASSERT_TRUE(AtomicFile::adopt(tmp.filePath(".gebaut.tmp"), path, &why));
  EXPECT_EQ(test::readFile(path), "gebaut");
  EXPECT_FALSE(AtomicFile::adopt(tmp.filePath(".fehlt.tmp"), path, &why));
  EXPECT_TRUE(why.contains("a.ini")) << why.toStdString();
  EXPECT_EQ(test::readFile(path), "gebaut");

  // Abandoned writes leave no temporary behind.
  {
    AtomicFile out(path);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write("halb"));
  }
  EXPECT_EQ(entries(tmp.path()), QStringList{"a.ini"});
  EXPECT_EQ(test::readFile(path), "gebaut");
}

// On a full disk every way of replacing a file fails with a reason, keeps the old file byte for
// byte and leaves no temporary: the bare helper, a key of a settings file, and a change of
// several keys.
TEST(AtomicFile, FullDiskKeepsTheOldFile) {
  test::FullDisk disk;
  ASSERT_TRUE(disk.valid());
  const QString path = disk.filePath("VUZIRE.INI");
  const QByteArray old = "[Programm]\r\nSchule=001\r\nName=Alte Schule\r\n";
  test::writeFile(path, old);
  PrivateProfile::setLockTimeout(1000);
  PrivateProfile(path).writeString("Programm", "Vorab", "1");  // the lock file exists before the disk is full
  const QByteArray before = test::readFile(path);
  const QStringList files = entries(disk.path());
  disk.fill();

  QString why;
  EXPECT_FALSE(AtomicFile::replace(path, QByteArray(300, 'n'), &why));
  EXPECT_TRUE(why.contains("voll") || why.contains("groß")) << why.toStdString();

  PrivateProfile ini(path);
  EXPECT_FALSE(ini.writeString("Programm", "Name", "Neue Schule mit einem viel längeren Namen"));
  EXPECT_TRUE(ini.errorString().contains("VUZIRE.INI")) << ini.errorString().toStdString();
  EXPECT_FALSE(ini.update([](ProfileEdit& edit) {
    edit.writeString("Programm", "Schule", "002");
    return edit.writeString("Neu", "Wert", QString(200, 'x'));
  }));
  EXPECT_FALSE(ini.errorString().isEmpty());
  disk.release();

  EXPECT_EQ(test::readFile(path), before);
  QStringList now = entries(disk.path());
  now.removeAll(".filler");
  EXPECT_EQ(now, files);
  // With room again the same write goes through.
  EXPECT_TRUE(ini.writeString("Programm", "Name", "Neue Schule")) << ini.errorString().toStdString();
  EXPECT_EQ(ini.readString(u"Programm", u"Name"), "Neue Schule");
}
