#pragma once

#include <QString>
#include <optional>

namespace vz {

// The desktop's trash as the freedesktop.org trash specification lays it out: the home trash in
// $XDG_DATA_HOME/Trash (default ~/.local/share/Trash) with the items in files/ and a
// .trashinfo record each in info/ (original path, deletion date). The file managers list and
// restore what is put there.
class UtlTrash {
 public:
  // The trash directory in force.
  static QString directory();
  // Moves a file or folder into the trash; the name it has there, or nullopt when it could not
  // be moved (the item is then where it was).
  static std::optional<QString> put(const QString& path);
  // Moves a trashed item back to its original path (which must be free); false when it could not.
  static bool restore(const QString& trashName);
};

// Moves a file or folder, across file systems too: a copy that is checked, then the source is
// removed. False leaves the source as it was.
bool utlMovePath(const QString& from, const QString& to);
// Copies a file or a folder tree (file times kept); a file is written under a temporary name
// beside the target and renamed when complete. False removes what was begun.
bool utlCopyPath(const QString& from, const QString& to);
bool utlRemovePath(const QString& path);

}  // namespace vz
