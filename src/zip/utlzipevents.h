#pragma once

#include <QString>
#include <cstdint>

#include "platform/base/value.h"

namespace vz {

// Actions of a progress event.
enum class ZipAction { New, Update, End, TotalFiles, TotalSize };
QString zipActionName(ZipAction a);  // "NEW", "UPDATE" …

// What the owner of an archive object hears. A handler that is not overridden counts as missing:
// it returns nil. A logic result of the progress or message handler goes back to the engine,
// where true cancels the running operation; any other result counts as false.
class UtlZipEvents {
 public:
  virtual ~UtlZipEvents() = default;
  virtual Value onUtlZipProgress(ZipAction /*action*/, const QString& /*text*/, int64_t /*number*/) { return {}; }
  virtual Value onUtlZipMessage(int /*code*/, const QString& /*text*/) { return {}; }
  virtual void onUtlZipDirUpdate() {}
};

}  // namespace vz
