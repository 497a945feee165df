#pragma once

#include "core/errorhandler.h"
#include "platform/db/dbsettings.h"

namespace vz::test {

// The program's error box for the table layer's errors, as start-up installs it, asked through
// the UI service (a scripted one answers it); no error log is written. The handlers before it
// come back when it goes.
class ProgramErrorBox {
 public:
  ProgramErrorBox() = default;
  ~ProgramErrorBox() {
    setErrorLog(m_log);
    setErrorCallback(std::move(m_previous));
    db::setErrorHandler(std::move(m_previousDb));
  }
  ProgramErrorBox(const ProgramErrorBox&) = delete;
  ProgramErrorBox& operator=(const ProgramErrorBox&) = delete;

 private:
  db::ErrorHandler m_previousDb = db::errorHandler();
  ErrorCallback m_previous = installErrorHandler();
  bool m_log = setErrorLog(false);
};

}  // namespace vz::test
