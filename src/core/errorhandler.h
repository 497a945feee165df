#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/programfacts.h"
#include "platform/base/error.h"
#include "platform/base/value.h"

namespace vz {

// ---------------------------------------------------------------------------------------------
// The program-wide error facility. A layer that meets a run-time error fills an ErrorInfo and
// calls raiseError; the callback in force (normally myDefError) decides what the failing
// operation does next.

// What the handler hands back to the failing operation.
enum class ErrorAction {
  Default,     // give up, return the ordinary failure result; the caller goes on
  Retry,       // attempt the operation again
  Substitute,  // return `substitute` as the operation's result
};

struct ErrorOutcome {
  ErrorAction action = ErrorAction::Default;
  Value substitute;
};

// Abort. The handler throws it; it unwinds to the nearest recovery point (a catch of VzError
// around the risky step) or to the top level, which closes the tables, releases the locks and
// ends the program with the general code as exit code.
class ErrorAbort : public VzError {
 public:
  using VzError::VzError;
};

using ErrorCallback = std::function<ErrorOutcome(ErrorInfo&)>;

ErrorCallback errorCallback();
// Installs the callback and returns the one in force before.
ErrorCallback setErrorCallback(ErrorCallback callback);

// Counts the error and hands it to the callback in force; without any callback the error is
// thrown as VzError.
ErrorOutcome raiseError(ErrorInfo& error);

// Errors raised since the program started.
long errorCount();

// A local handler around a step that expects failures; the previous callback comes back when
// the scope ends. Errors the local handler cannot settle it passes to previous().
class LocalErrorHandler {
 public:
  explicit LocalErrorHandler(ErrorCallback callback) : m_previous(setErrorCallback(std::move(callback))) {}
  ~LocalErrorHandler() { setErrorCallback(std::move(m_previous)); }
  LocalErrorHandler(const LocalErrorHandler&) = delete;
  LocalErrorHandler& operator=(const LocalErrorHandler&) = delete;
  const ErrorCallback& previous() const { return m_previous; }

 private:
  ErrorCallback m_previous;
};

// The error-log switch (on by default) and the beep switch (on by default); each setter returns
// the previous state.
bool setErrorLog(bool on);
bool errorLogEnabled();
bool setBeep(bool on);
bool beepEnabled();

// ---------------------------------------------------------------------------------------------
// Hooks that other layers wire up.

// The error dialog: shows the text, the call stack and the offered buttons and answers the
// choice (0 closed without a button, 1 ignore, 2 retry, 3 abort). Without an installed dialog
// the handler asks through the UI service.
struct ErrorDialogRequest {
  QString caption;  // "Fehler" or "Warnung"
  QString text;
  QStringList callStack;
  bool ignore = false;
  bool retry = false;
  bool abort = true;
};
using ErrorDialogFunction = std::function<int(const ErrorDialogRequest&)>;
ErrorDialogFunction setErrorDialog(ErrorDialogFunction dialog);

// Plays the exclamation sound; installed by the GUI layer.
using BeepFunction = std::function<void()>;
BeepFunction setBeepFunction(BeepFunction beep);

// ---------------------------------------------------------------------------------------------
// The handler.

// Installs myDefError as the program-wide callback and routes the table layer's errors through
// raiseError; returns the callback installed before.
ErrorCallback installErrorHandler();

// Sorts out the two expected failures (sharing violation on open, lock failure on append) by
// raising the table layer's network-error flag (db::netErr); every other error is logged, shown, and answered with the
// user's choice. Abort throws ErrorAbort.
ErrorOutcome myDefError(ErrorInfo& error);
// A value that is no error record is wrapped into one (general code 28) first.
ErrorOutcome myDefError(const Value& notAnError);

// The German multi-line description of an error; each line ends with CR LF.
QString errorMessage(const ErrorInfo& error);

// The name of a type code ("Text", "Zahl" …); "Typ <n>" for an unknown code.
QString typeCodeName(int typeCode);
// The empty value of a type code: "", 0, false, the empty date, the empty symbol, else nil.
Value emptyValueOfType(int typeCode);

// ---------------------------------------------------------------------------------------------
// The error log: a text file (UTF-8, CRLF) in the data directory that only grows.

inline constexpr const char* kErrorLogName = "Fehler.log";

struct ErrorLogFacts {
  long count = 0;
  QDateTime now;
  ProgramFacts program;
  SystemFacts system;
};

// One complete entry, from the line of asterisks to the last call-stack line.
QString errorLogEntry(const ErrorLogFacts& facts, const QString& errorText, const QStringList& callStack);
// Its parts: the line of asterisks with the count and the date line; the program and system
// lines from "Programmname: " to "Arbeitsspeicher: " and the empty line after them.
QString errorLogHead(long count, const QDateTime& now);
QString errorLogFactsBlock(const ProgramFacts& program, const SystemFacts& system);

// An open error log; closes itself.
class ErrorLogHandle {
 public:
  ErrorLogHandle() = default;
  explicit ErrorLogHandle(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
  ErrorLogHandle(ErrorLogHandle&& other) noexcept;
  ErrorLogHandle& operator=(ErrorLogHandle&& other) noexcept;
  ~ErrorLogHandle();

  bool isValid() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  const QString& path() const { return m_path; }

 private:
  int m_fd = -1;
  QString m_path;
};

// Opens the log in the data directory (CDATPFAD; the current directory when none is set) for
// appending, creating it when missing; when the data directory does not exist, the log is made
// under its bare name in the current directory. An invalid handle when neither works.
ErrorLogHandle openErrorLog();
// Where openErrorLog() writes: the log in the data directory.
QString errorLogPath();

// Appends the bytes in one write under a lock on the file, so that entries of several
// workstations never interleave. Nothing happens on an invalid handle.
void writeErrorLog(ErrorLogHandle& handle, const QByteArray& bytes);

}  // namespace vz
