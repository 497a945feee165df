#pragma once

#include <QString>
#include <functional>

#include "platform/base/error.h"

// Program-wide state of the table layer: the settings start-up makes once, the network-error
// flag and the error callback. Everything else (code page, share mode, filter) belongs to the
// open table.
namespace vz::db {

// General codes of the table layer that base's error.h does not name.
namespace dbcode {
inline constexpr int kNoTable = 1002;      // the server has no open table
inline constexpr int kShared = 1004;       // the operation needs the table opened exclusively
inline constexpr int kReadOnly = 1005;     // the table is open read-only
inline constexpr int kSyntax = 1006;       // an expression cannot be read
inline constexpr int kZeroDivide = 1008;   // division by zero in an expression
inline constexpr int kTextTooLong = 1009;  // an expression would build a text beyond kMaxTextLength
}  // namespace dbcode

// The driver name that errors of this layer carry in SUBSYSTEM.
inline constexpr const char* kSubSystem = "DBFCDX";

// Tables open shared unless a caller asks otherwise; start-up keeps this false.
void setExclusiveDefault(bool exclusive);
bool exclusiveDefault();

// Records marked deleted are hidden from navigation (xBase SET DELETED). The program runs with
// it on, so that is the default; a server takes the value when it opens.
void setDeletedHidden(bool hidden);
bool deletedHidden();

// xBase SET EXACT: when on, "=" on strings compares whole strings. Off by default.
void setExact(bool exact);
bool exact();

// Directory in which bare table names are looked up (the data directory); empty means the
// process's current directory.
void setDefaultDirectory(const QString& dir);
QString defaultDirectory();

// The network-error flag: raised when an open fails because another user holds the table
// (open failure 21 with sharing violation 32) or an append cannot get its lock (40); cleared
// by every successful open and append.
bool netErr();
void setNetErr(bool on);

// Program-wide error callback. A server calls it for every failure it raises (not for a plain
// refused RLock/FLock, which callers test themselves) after filling the error record. The
// callback answers true to retry the operation (honoured only when canRetry is set) and false
// to let it fail; it may throw VzError to abort. Without a callback operations just fail.
// Returns the callback that was installed before.
using ErrorHandler = std::function<bool(ErrorInfo&)>;
ErrorHandler setErrorHandler(ErrorHandler handler);
const ErrorHandler& errorHandler();

// Builds an error record of this layer.
ErrorInfo makeError(int genCode, int osCode, const QString& description, const QString& operation,
                    const QString& fileName = {});

}  // namespace vz::db
