#pragma once

#include <QString>
#include <functional>

#include "platform/base/error.h"

namespace vz {

// The utility library's error object: the program's error record with three ways of raising
// itself. Code that catches VzError catches it too.
class UtlError : public VzError {
 public:
  using Handler = std::function<void(const UtlError&)>;

  explicit UtlError(ErrorInfo info) : VzError(std::move(info)) {}
  UtlError(const QString& description, int genCode = 0, int osCode = 0);

  // Throws the error to the enclosing handler.
  [[noreturn]] void raise() const { throw *this; }
  // Hands the error to the handler, or without one to the program's current error handler
  // (setDefaultHandler); when none is installed the error is thrown.
  const UtlError& raiseTo(const Handler& handler = {}) const;
  // Throws the error (the caller has a guarded block around it).
  [[noreturn]] void breakOut() const { throw *this; }

  // The program's current error handler; returns the previous one.
  static Handler setDefaultHandler(Handler handler);
};

}  // namespace vz
