#include "core/qxuserini.h"

#include "core/globalstore.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"

namespace vz::qxuser {

QString path(const QString& directory) {
  // No directory: the name alone, as every file of the current directory.
  if (directory.trimmed().isEmpty()) return resolvePath(kFileName);
  return resolvePath(checkPath(directory) + kFileName);
}

QString dataFile() { return path(globalText("CDATPFAD")); }

}  // namespace vz::qxuser
