#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>

namespace vz::test {

// A test program's own folders. Made in main() before the application: a private folder under the
// temporary folder the program was given, with HOME, the XDG folders and TMPDIR pointed into it,
// so that every place the program derives from them (the application data, the home drive C,
// temporary files, the desktop) lies there and goes away with it. Children that run this program
// again (test::startChildTest) share their parent's folders.
//
// check() finds what the tests left outside their own folders: anything in the private home or
// XDG folders, anything at the top of the private temporary folder (a test's QTemporaryDir is gone
// by then), and any new entry named like the program's in /, the real home and the real
// temporary folder. main() fails the run when it finds something.
class OwnFolders {
 public:
  OwnFolders();
  ~OwnFolders();
  OwnFolders(const OwnFolders&) = delete;
  OwnFolders& operator=(const OwnFolders&) = delete;

  // Empty when this process is a child of a test program, which uses its parent's folders.
  QString root() const { return m_root; }
  // What was left outside, one entry each ("/QX-Backups", "home/.config/VUZire"); paths inside the
  // private folder are given relative to it.
  QStringList check() const;

 private:
  QString m_root;
  pid_t m_owner = 0;
  QStringList m_outside;     // the real places that only the program's names are checked in
  QStringList m_outsideOld;  // their entries at the start, "place/name"
};

// Registers a GoogleTest environment that fails the run when check() finds something.
void failOnOutsideWrites(const OwnFolders& folders);

}  // namespace vz::test
