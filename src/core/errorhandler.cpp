/*
 * Implements the run-time error facility around one ErrorState. raiseError counts each error and
 * hands it to the installed callback, or throws VzError when there is none. installErrorHandler
 * routes both the table layer and raiseError to myDefError. myDefError builds the message and call
 * stack, beeps, appends an entry to the error log and asks the user. It then turns the answer into
 * a substitute, a retry or a thrown ErrorAbort. The log text is joined from errorLogHead,
 * errorLogFactsBlock and the message, and written through an ErrorLogHandle that owns its file
 * descriptor and lock.
 */
#include "core/errorhandler.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cfenv>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "core/calltrace.h"
#include "platform/base/codepage.h"
#include "platform/base/date.h"
#include "platform/base/pathresolver.h"
#include "platform/base/paths.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbsettings.h"

namespace vz {
namespace {

// Every message and log line ends in CR LF, matching the entries the crash handler writes.
const QString kCrLf = QStringLiteral("\r\n");

// The run-time facility's state; the program has one GUI thread.
struct ErrorState {
  ErrorCallback callback;
  // Counts every raiseError call, including errors that end in a throw because no callback is
  // installed.
  long count = 0;
  bool errorLog = true;
  bool beep = true;
  // Empty until setErrorDialog; myDefError then asks through askThroughUiService.
  ErrorDialogFunction dialog;
  BeepFunction beepFunction;
};

// Built on first use, so the defaults hold before any setter runs.
ErrorState& state() {
  static ErrorState s;
  return s;
}

bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }

// Until the error dialog is wired, the question goes through the UI service.
int askThroughUiService(const ErrorDialogRequest& r) {
  MessageRequest m;
  m.icon = r.caption == QLatin1String("Warnung") ? MsgIcon::Exclamation : MsgIcon::Stop;
  m.caption = r.caption;
  m.text = r.text;
  if (!r.callStack.isEmpty()) m.text += QStringLiteral("\r\nCallstack:\r\n") + r.callStack.join(kCrLf);
  // The answers map to the codes myDefError reads: 1 ignore, 2 retry, 3 abort. An answer that was
  // not offered counts as abort, and Abort is the default button whenever there is a choice.
  const bool choice = r.ignore || r.retry;
  m.buttons = choice ? MsgButtons::AbortRetryIgnore : MsgButtons::Ok;
  m.defaultButton = choice ? MsgAnswer::Abort : MsgAnswer::None;
  switch (messageBox(m)) {
    case MsgAnswer::Ignore:
      return r.ignore ? 1 : 3;
    case MsgAnswer::Retry:
      return r.retry ? 2 : 3;
    default:
      return 3;
  }
}

bool lockWholeFile(int fd) {
  // l_start and l_len stay 0, which locks the whole file however far it grows.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // A lock held by a hung peer must not hang the handler: try for about two seconds.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    // Other failures, such as a file system without locks, give up at once instead of waiting.
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    QThread::msleep(20);
  }
  return false;
}

int openForAppend(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  int fd;
  do {
    // Retried while a signal interrupts the call; the mode 0664 applies only when the file is
    // created.
    fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ErrorCallback errorCallback() { return state().callback; }

// The previous callback is returned so that a caller can put it back later.
ErrorCallback setErrorCallback(ErrorCallback callback) {
  ErrorCallback previous = std::move(state().callback);
  state().callback = std::move(callback);
  return previous;
}

ErrorOutcome raiseError(ErrorInfo& error) {
  ++state().count;
  // A copy, so that a callback that installs another one keeps running.
  const ErrorCallback callback = state().callback;
  if (!callback) throw VzError(error);
  // Inside the callback errorCount already includes the current error.
  return callback(error);
}

long errorCount() { return state().count; }

// Each setter returns the previous setting, so a caller can restore it.
bool setErrorLog(bool on) { return std::exchange(state().errorLog, on); }
bool errorLogEnabled() { return state().errorLog; }
bool setBeep(bool on) { return std::exchange(state().beep, on); }
bool beepEnabled() { return state().beep; }

ErrorDialogFunction setErrorDialog(ErrorDialogFunction dialog) {
  return std::exchange(state().dialog, std::move(dialog));
}

BeepFunction setBeepFunction(BeepFunction beep) { return std::exchange(state().beepFunction, std::move(beep)); }

// ---------------------------------------------------------------------------------------------

ErrorCallback installErrorHandler() {
  // The table layer asks a yes/no question: retry or fail. A substitute means nothing to it.
  db::setErrorHandler([](ErrorInfo& error) { return raiseError(error).action == ErrorAction::Retry; });
  // Returns the callback installed before, so it can be put back with setErrorCallback.
  return setErrorCallback([](ErrorInfo& error) { return myDefError(error); });
}

// A Value raised as an error becomes an argument error of severity 2 from DEFERROR, with the
// Value's display text as argument.
ErrorOutcome myDefError(const Value& notAnError) {
  ErrorInfo wrapped;
  wrapped.genCode = gencode::kArgument;
  wrapped.severity = 2;
  wrapped.funcSym = QStringLiteral("DEFERROR");
  wrapped.arg = notAnError.display();
  return myDefError(wrapped);
}

ErrorOutcome myDefError(ErrorInfo& error) {
  const ProgramFacts program = programFacts();

  // The two failures the table code expects and reports itself.
  if (error.canDefault && ((error.genCode == gencode::kOpen && error.osCode == oscode::kSharingViolation) ||
                           error.genCode == gencode::kAppendLock)) {
    // These failures only set the table layer's network-error flag and return the default outcome:
    // no beep, no log entry and no question.
    db::setNetErr(true);
    return {};
  }

  ErrorDialogRequest request;
  request.caption = error.severity == 1 ? QStringLiteral("Warnung") : QStringLiteral("Fehler");
  // Chosen after the caption: such a warning keeps "Warnung" over an error text.
  if (error.substituteType == typecode::kPointer) error.severity = 3;
  request.text = errorMessage(error);
  // Taken here, while the failing routine's traced scope is still active.
  request.callStack = callStackList();

  if (state().beep && state().beepFunction) state().beepFunction();

  // Ignore is offered when the error may default or take a substitute value.
  request.ignore = error.canDefault || error.canSubstitute;
  // genCode 14 never offers retry, whatever canRetry said, and the change stays in the caller's
  // ErrorInfo.
  if (error.genCode == 14) error.canRetry = false;
  request.retry = error.canRetry;
  request.abort = true;

  // The entry is written before the question, so it exists even when the answer aborts by
  // throwing. The handle is closed at the end of this block, which releases the lock before the
  // dialog opens.
  if (state().errorLog) {
    // Reached through raiseError, the count already includes this error, matching the number the
    // crash handler writes as count plus one.
    const ErrorLogFacts facts{errorCount(), QDateTime::currentDateTime(), program, currentSystemFacts()};
    ErrorLogHandle log = openErrorLog();
    writeErrorLog(log, errorLogEntry(facts, request.text, request.callStack).toUtf8());
  }

  // A dialog installed through setErrorDialog replaces the message box and must answer with the
  // same codes 1, 2 or 3.
  const int choice = state().dialog ? state().dialog(request) : askThroughUiService(request);
  switch (choice) {
    case 1:
      if (error.canSubstitute) return {ErrorAction::Substitute, emptyValueOfType(error.substituteType)};
      // Ignoring an error that may only default gives the default outcome with no value.
      return {};
    case 2:
      return {ErrorAction::Retry, {}};
    default:
      // Floating-point exception flags raised by the failing operation are cleared so they do not
      // outlive the abort.
      std::feclearexcept(FE_ALL_EXCEPT);
      throw ErrorAbort(error);
  }
}

QString typeCodeName(int typeCode) {
  switch (typeCode) {
    case typecode::kLong:
      return QStringLiteral("Ganzzahl");
    case typecode::kDate:
      return QStringLiteral("Datum");
    case typecode::kFloat:
      return QStringLiteral("Zahl");
    case typecode::kArray:
      return QStringLiteral("Array");
    case typecode::kObject:
      return QStringLiteral("Objekt");
    case typecode::kString:
      return QStringLiteral("Text");
    case typecode::kLogic:
      return QStringLiteral("Logisch");
    case typecode::kCodeBlock:
      return QStringLiteral("Codeblock");
    case typecode::kSymbol:
      return QStringLiteral("Symbol");
    case typecode::kPointer:
      return QStringLiteral("Zeiger");
    default:
      // An unknown code is shown by its number, for example "Typ 99".
      return QStringLiteral("Typ %1").arg(typeCode);
  }
}

Value emptyValueOfType(int typeCode) {
  switch (typeCode) {
    case typecode::kString:
      return QString();
    case typecode::kLong:
    case typecode::kFloat:
      return 0;
    case typecode::kLogic:
      return false;
    case typecode::kDate:
      return Date();
    case typecode::kSymbol:
      return Symbol();
    default:
      // Array, object, code block, pointer and unknown types give an empty Value.
      return {};
  }
}

QString errorMessage(const ErrorInfo& e) {
  const QString prefix =
      (e.severity == 1 ? QStringLiteral("Warnung : ") : QStringLiteral("Fehlermeldung:")) + QLatin1Char(' ');
  QString t;
  // Without a general code the description itself is the headline. Otherwise the general code's
  // text in capitals leads, and a non-empty description appears both under it and again after
  // "Erläuterung: ".
  if (e.genCode == 0) {
    t = prefix + e.description + kCrLf;
  } else {
    t = prefix + genCodeText(e.genCode).toUpper();
    if (!e.description.isEmpty()) t += kCrLf + e.description;
    t += kCrLf;
  }
  if (!e.subSystem.isEmpty()) t += QStringLiteral("Subsystem: ") + e.subSystem + kCrLf;
  if (e.subCode != 0) {
    t += QStringLiteral("Error Subcode: ") + QString::number(e.subCode);
    if (!isBlank(e.subCodeText)) t += QStringLiteral(" (") + e.subCodeText + QLatin1Char(')');
    t += kCrLf;
  }
  if (!isBlank(e.operation)) t += QStringLiteral("Operation: ") + e.operation + kCrLf;
  if (!e.funcSym.isEmpty()) t += QStringLiteral("Funktion: ") + e.funcSym + kCrLf;
  if (!isBlank(e.fileName)) {
    const QString f = e.fileName.trimmed();
    // The file name is split, so "Datei:" shows the name with its extension and "Pfad:" its
    // directory.
    t += QStringLiteral("Datei: ") + fileBaseName(f) + fileExtension(f) + kCrLf;
    t += QStringLiteral("Pfad: ") + fileDirectory(f) + kCrLf;
  }
  if (!isBlank(e.arg)) {
    t += QStringLiteral("Argument: ") + e.arg + kCrLf;
    // The argument's type is shown only together with a non-blank argument.
    if (e.argType != 0) t += QStringLiteral("Typ: ") + typeCodeName(e.argType) + kCrLf;
  }
  if (e.argNum != 0) t += QString::number(e.argNum) + QStringLiteral(". Argument ") + kCrLf;
  // The expected type is listed only when it differs from the given one.
  if (e.argTypeReq != 0 && e.argTypeReq != e.argType)
    t += QStringLiteral("Erwarteter Typ: ") + typeCodeName(e.argTypeReq) + kCrLf;
  if (!isBlank(e.description)) t += QStringLiteral("Erläuterung: ") + e.description + kCrLf;
  return t;
}

// ---------------------------------------------------------------------------------------------

QString errorLogHead(long count, const QDateTime& now) {
  const QDate day = now.date();
  // Sixty stars, then "Fehler :" and the count, then the date through dtoc and the 24-hour time,
  // then an empty line.
  return QString(60, QLatin1Char('*')) + QStringLiteral("Fehler :") + QString::number(count) + kCrLf +
         QStringLiteral("Datum: ") + dtoc(Date::fromYmd(day.year(), day.month(), day.day())) +
         QStringLiteral("  Uhrzeit: ") + now.time().toString(QStringLiteral("HH:mm:ss")) + kCrLf + kCrLf;
}

QString errorLogFactsBlock(const ProgramFacts& program, const SystemFacts& system) {
  // The data path is split over two lines, the second indented by 11 spaces, and the program file
  // name is padded to 12 characters.
  const auto [path1, path2] = splitDataPath(program.datPath);
  QString s = QStringLiteral("Programmname: ") + program.prgName + QLatin1Char(' ') + program.version + kCrLf;
  s += QStringLiteral("Erstellungsdatum: ") + program.buildDate + kCrLf;
  s += QStringLiteral("Programmdatei: ") + program.exe.leftJustified(12) + kCrLf;
  s += QStringLiteral("Programmpfad: ") + program.prgPath + kCrLf;
  s += QStringLiteral("Datenpfad: ") + path1 + kCrLf;
  s += QString(11, QLatin1Char(' ')) + path2 + kCrLf;
  s += QStringLiteral("Betriebssystem: ") + system.osName + kCrLf;
  s += QStringLiteral("Prozessortyp: ") + system.processor + kCrLf;
  // The block ends with an empty line, which the crash handler copies unchanged after its own
  // head.
  s += QStringLiteral("Arbeitsspeicher: ") + memoryText(system) + kCrLf + kCrLf;
  return s;
}

QString errorLogEntry(const ErrorLogFacts& f, const QString& errorText, const QStringList& callStack) {
  QString s = errorLogHead(f.count, f.now) + errorLogFactsBlock(f.program, f.system);
  s += errorText + kCrLf;
  s += QStringLiteral("Callstack: ") + kCrLf;
  for (const QString& line : callStack) s += line + kCrLf;
  return s;
}

// The moved-from handle keeps fd -1, so its destructor closes nothing.
ErrorLogHandle::ErrorLogHandle(ErrorLogHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

// A handle assigned to itself keeps its descriptor; otherwise the old descriptor is closed before
// taking the other's.
ErrorLogHandle& ErrorLogHandle::operator=(ErrorLogHandle&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
    m_path = std::move(other.m_path);
  }
  return *this;
}

ErrorLogHandle::~ErrorLogHandle() {
  if (m_fd >= 0) ::close(m_fd);
}

QString errorLogPath() {
  // A blank CDATPFAD setting puts the log in the current directory.
  QString directory = globalText("CDATPFAD").trimmed();
  if (directory.isEmpty()) directory = QDir::currentPath();
  return resolvePath(joinPath(directory, QString::fromLatin1(kErrorLogName)));
}

ErrorLogHandle openErrorLog() {
  const QString name = QString::fromLatin1(kErrorLogName);
  const QString path = errorLogPath();
  int fd = openForAppend(path);
  // Only a missing directory (ENOENT) leads to the second place; any other failure gives an
  // invalid handle. The handle records the path actually opened.
  if (fd < 0 && errno == ENOENT) {
    // The data directory is gone: keep the entry beside the program's current directory.
    const QString bare = resolvePath(joinPath(QDir::currentPath(), name));
    fd = openForAppend(bare);
    return fd < 0 ? ErrorLogHandle() : ErrorLogHandle(fd, bare);
  }
  return fd < 0 ? ErrorLogHandle() : ErrorLogHandle(fd, path);
}

void writeErrorLog(ErrorLogHandle& handle, const QByteArray& bytes) {
  // An invalid handle or empty bytes write nothing.
  if (!handle.isValid() || bytes.isEmpty()) return;
  // Without the lock (a file system that refuses it) O_APPEND alone still keeps a local
  // writer's entry whole.
  lockWholeFile(handle.fd());
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  // A partial write continues from where it stopped and an interrupted one is repeated. An error
  // or a zero-byte write ends the loop and leaves the rest unwritten.
  while (left > 0) {
    const ssize_t n = ::write(handle.fd(), data, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    left -= n;
  }
  // Closing the handle releases the lock.
}

}  // namespace vz
