/*
 * Tests moving a folder to a new name while keeping every file. The first test plants a small
 * tree, moves it under an injected rename fault and compares the resulting tree with the planted
 * one; the second checks that a refused move changes nothing. The tree helper reads a folder into
 * a map from relative path to content for these comparisons.
 */
#include "platform/base/foldermove.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include "support/fsfaults.h"
#include "support/testsupport.h"

using namespace vz;

using test::faults::FolderRename;

namespace {

// Descends into subfolders and includes hidden files, so dot files are compared too; empty folders
// yield no entry, which is why the empty Update folder is checked on its own.
QMap<QString, QByteArray> tree(const QString& dir) {
  QMap<QString, QByteArray> files;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files.insert(QDir(dir).relativeFilePath(path), test::readFile(path));
  }
  return files;
}

}  // namespace

// Files the rename left at the old name go over one by one; files it lost are named, and the
// answer says the folder is incomplete. Both with and without replacing an existing name.
TEST(FolderMove, FilesARenameLeftBehindOrLostAreFoundOrNamed) {
  // Each case pairs a rename behaviour of the fault layer with the result expected from it: only
  // lost files may turn the answer into Incomplete.
  struct Case {
    const char* what;
    FolderRename fault;
    FolderMove expected;
  };
  const Case cases[] = {
      {"a sound rename", FolderRename::Real, FolderMove::Done},
      {"files left at the old name", FolderRename::FilesLeftBehind, FolderMove::Done},
      {"files lost", FolderRename::FilesLost, FolderMove::Incomplete},
  };
  // The set holds a hidden file, a nested path and an empty file, so each of these kinds must
  // survive the move.
  const QMap<QString, QByteArray> files{
      {"ETAT1.DBF", "etat"}, {".versteckt", "x"}, {"Report/eigene/Inventur.RPT", "own"}, {"leer.txt", ""}};
  for (const bool noReplace : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (noReplace ? ", no replace" : ""));
      QTemporaryDir tmp;
      const QString from = tmp.filePath(".neu-1"), to = tmp.filePath("daten");
      for (auto it = files.begin(); it != files.end(); ++it) {
        QDir().mkpath(QFileInfo(from + "/" + it.key()).absolutePath());
        test::writeFile(from + "/" + it.key(), it.value());
      }
      QDir().mkpath(from + "/Update");
      QString why;
      FolderMove moved;
      {
        const test::faults::FileSystemGuard fault({.folderRename = c.fault});
        // The source is passed with a trailing slash, which the move must accept; the guard's
        // scope ends right after, so the checks below see the real file system.
        moved = moveFolderKeepingFiles(from + "/", to, noReplace, &why);
      }
      EXPECT_EQ(moved, c.expected);
      if (c.expected == FolderMove::Done) {
        EXPECT_EQ(tree(to), files);
        EXPECT_TRUE(QFileInfo(to + "/Update").isDir());
        EXPECT_FALSE(QFileInfo::exists(from));  // nothing left behind
      } else {
        // Lost files must be named by their path relative to the folder, as the nested report
        // shows.
        EXPECT_TRUE(why.contains("ETAT1.DBF")) << why.toStdString();
        EXPECT_TRUE(why.contains("Report/eigene/Inventur.RPT")) << why.toStdString();
      }
    }
}

// A rename that fails moves nothing; an existing name is replaced only when asked.
TEST(FolderMove, AFailedRenameMovesNothing) {
  QTemporaryDir tmp;
  const QString from = tmp.filePath("quelle"), to = tmp.filePath("ziel");
  QDir().mkpath(from);
  QDir().mkpath(to);
  test::writeFile(from + "/A.DBF", "a");
  test::writeFile(to + "/fremd.txt", "fremd");
  bool exists = false;
  QString why;
  // With noReplace an existing target is refused and reported through the exists flag, and its
  // contents stay as they were.
  EXPECT_EQ(moveFolderKeepingFiles(from, to, true, &why, &exists), FolderMove::NotMoved);
  EXPECT_TRUE(exists);
  EXPECT_EQ(tree(to), (QMap<QString, QByteArray>{{"fremd.txt", "fremd"}}));
  // Even when replacing is allowed, a target that still holds files is not replaced.
  EXPECT_EQ(moveFolderKeepingFiles(from, to, false, &why, &exists), FolderMove::NotMoved);  // not empty
  EXPECT_FALSE(why.isEmpty());
  // A missing source also gives NotMoved; the last check shows the source kept its file through
  // all three refused attempts.
  EXPECT_EQ(moveFolderKeepingFiles(tmp.filePath("fehlt"), tmp.filePath("neu"), true, &why), FolderMove::NotMoved);
  EXPECT_EQ(tree(from), (QMap<QString, QByteArray>{{"A.DBF", "a"}}));
}
