#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vz {

// General error codes of the run-time layer that the program decides on.
namespace gencode {
inline constexpr int kBadArgument = 1;  // argument of the wrong kind or out of range
inline constexpr int kOpen = 21;        // open failure (OSCODE tells why)
inline constexpr int kArgument = 28;    // wrapped non-error value
inline constexpr int kLock = 33;        // lock violation
inline constexpr int kAppendLock = 40;  // lock failure on append
inline constexpr int kCorruption = 41;  // damaged data or index file
inline constexpr int kCreate = 20;      // create failure
inline constexpr int kWrite = 25;       // write failure
inline constexpr int kRead = 24;        // read failure
inline constexpr int kDataWidth = 36;   // value does not fit the field
inline constexpr int kDataType = 35;    // value of the wrong type
inline constexpr int kNoField = 1003;   // unknown field or alias
}  // namespace gencode

namespace oscode {
inline constexpr int kFileNotFound = 2;
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;
}  // namespace oscode

namespace subcode {
inline constexpr int kMissingMemo = 2035;
}

// Type codes of an error's offending argument (ARGTYPE, ARGTYPEREQ) and of the substitute result
// it accepts (SUBSTITUTETYPE); 0 means none.
namespace typecode {
inline constexpr int kLong = 1;
inline constexpr int kDate = 2;
inline constexpr int kFloat = 3;
inline constexpr int kArray = 5;
inline constexpr int kObject = 6;
inline constexpr int kString = 7;
inline constexpr int kLogic = 8;
inline constexpr int kCodeBlock = 9;
inline constexpr int kSymbol = 10;
inline constexpr int kPointer = 18;
}  // namespace typecode

// The one error record of the table and file layers, field names as the error handler reads them.
struct ErrorInfo {
  int genCode = 0;
  int osCode = 0;
  int subCode = 0;
  QString subCodeText;
  int severity = 2;  // 1 warning, 2 error, 3 highest
  QString description;
  QString subSystem;
  QString operation;
  QString funcSym;
  QString fileName;
  QString arg;
  int argType = 0;
  int argNum = 0;
  int argTypeReq = 0;
  bool canDefault = false;
  bool canRetry = false;
  bool canSubstitute = false;
  int substituteType = 0;
};

// Short German text of a general error code for logs and dialogs; "Fehler <n>" for other codes.
QString genCodeText(int genCode);

class VzError : public std::runtime_error {
 public:
  explicit VzError(ErrorInfo info);
  const ErrorInfo& info() const { return m_info; }
  ErrorInfo& info() { return m_info; }

 private:
  ErrorInfo m_info;
};

}  // namespace vz
