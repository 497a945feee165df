#include "platform/base/filesync.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "platform/base/atomicfile.h"
#include "support/fsfaults.h"
#include "support/testsupport.h"

using namespace vz;
using namespace vz::test::faults;

// EINVAL (no flush for folders) and EACCES (refused through the read-only handle a folder opens
// with) are the normal answer of FUSE and SMB mounts, which keep names by themselves; on a local
// or NFS file system the same answer means the names may not last, and any other error is a
// failure everywhere.
TEST(FileSync, AFolderFlushRefusedCountsAsDoneOnlyWhereThatIsTheFileSystemsWay) {
  struct Case {
    const char* what;
    long type;
    int error;
    bool done;
  };
  const Case cases[] = {
      {"ext4, no flush for folders", kExt4, EINVAL, false},
      {"tmpfs, refused", kTmpfs, EACCES, false},
      {"NFS, no flush for folders", kNfs, EINVAL, false},
      {"FUSE, no flush for folders", kFuse, EINVAL, true},
      {"FUSE, refused", kFuse, EACCES, true},
      {"CIFS, refused", kCifs, EACCES, true},
      {"SMB2, no flush for folders", kSmb2, EINVAL, true},
      {"SMB, refused", kSmb, EACCES, true},
      {"FUSE, an I/O error", kFuse, EIO, false},
      {"CIFS, the disk full", kCifs, ENOSPC, false},
      {"ext4, flushed", kExt4, 0, true},
  };
  QTemporaryDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FileSystemGuard guard({.folderFlushError = c.error, .type = c.type});
    errno = 0;
    EXPECT_EQ(flushFolder(tmp.path()), c.done);
    if (!c.done) {
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(AtomicFile::syncDirectory(tmp.path()), c.done);
  }
  EXPECT_FALSE(flushFolder(tmp.filePath("fehlt")));
}

// A file is flushed through a handle that may write, also when the caller holds a read-only one;
// a failed flush is reported with its reason.
TEST(FileSync, AFileIsFlushedThroughAWritingHandle) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("ARCHIV.ZIP");
  test::writeFile(path, "inhalt");
  {
    const FileSystemGuard guard({.readOnlyFlush = false, .type = kCifs});
    EXPECT_TRUE(flushFile(path));
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(flushFile(reader));
    ::close(reader);
  }
  {
    const FileSystemGuard guard({.fileFlushError = EIO, .type = kExt4});
    errno = 0;
    EXPECT_FALSE(flushFile(path));
    EXPECT_EQ(errno, EIO);
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    errno = 0;
    EXPECT_FALSE(flushFile(writer));
    EXPECT_EQ(errno, EIO);
    ::close(writer);
    // An atomic replacement whose flush fails leaves the old file.
    QString why;
    EXPECT_FALSE(AtomicFile::replace(path, "neu", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(test::readFile(path), "inhalt");
  }
  // A link at the name is not followed, a missing file is not made.
  ASSERT_TRUE(QFile::link(path, tmp.filePath("verweis")));
  EXPECT_FALSE(flushFile(tmp.filePath("verweis")));
  EXPECT_FALSE(flushFile(tmp.filePath("fehlt")));
  EXPECT_FALSE(QFile::exists(tmp.filePath("fehlt")));
}
