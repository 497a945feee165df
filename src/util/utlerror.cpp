/*
 * Fills an ErrorInfo tagged with the "UTL" subsystem and dispatches it: raiseTo tries the handler
 * passed in, then the process-wide default, and throws only when both are empty.
 */
#include "util/utlerror.h"

namespace vz {

namespace {
UtlError::Handler& defaultHandler() {
  static UtlError::Handler handler;
  return handler;
}
}  // namespace

UtlError::UtlError(const QString& description, int genCode, int osCode)
    : VzError([&] {
        ErrorInfo info;
        info.description = description;
        info.genCode = genCode;
        info.osCode = osCode;
        info.subSystem = QStringLiteral("UTL");
        return info;
      }()) {}

const UtlError& UtlError::raiseTo(const Handler& handler) const {
  if (handler) {
    handler(*this);
  } else if (defaultHandler()) {
    defaultHandler()(*this);
  } else {
    throw *this;
  }
  return *this;
}

UtlError::Handler UtlError::setDefaultHandler(Handler handler) {
  // Passing an empty handler removes the default, so raiseTo throws again.
  return std::exchange(defaultHandler(), std::move(handler));
}

}  // namespace vz
