/*
 * Keeps the table layer's program-wide settings, the network-error flag and the error callback in
 * one State that every setter and getter here reads or writes; makeError fills an error record
 * with this layer's subsystem name and severity 2.
 */
#include "platform/db/dbsettings.h"

namespace vz::db {

namespace {
struct State {
  bool exclusive = false;
  bool deletedHidden = true;
  bool exact = false;
  bool netErr = false;
  QString defaultDir;
  ErrorHandler handler;
};
// The function-local static is built on first call, so a setting made before anything else has run
// still finds an initialised State with its defaults.
State& state() {
  static State s;
  return s;
}
}  // namespace

void setExclusiveDefault(bool exclusive) { state().exclusive = exclusive; }
bool exclusiveDefault() { return state().exclusive; }
void setDeletedHidden(bool hidden) { state().deletedHidden = hidden; }
bool deletedHidden() { return state().deletedHidden; }
void setExact(bool exact) { state().exact = exact; }
bool exact() { return state().exact; }
void setDefaultDirectory(const QString& dir) { state().defaultDir = dir; }
QString defaultDirectory() { return state().defaultDir; }
bool netErr() { return state().netErr; }
void setNetErr(bool on) { state().netErr = on; }

// The old callback is moved out before the new one goes in, so the caller gets it back to restore
// later.
ErrorHandler setErrorHandler(ErrorHandler handler) {
  ErrorHandler previous = std::move(state().handler);
  state().handler = std::move(handler);
  return previous;
}

const ErrorHandler& errorHandler() { return state().handler; }

ErrorInfo makeError(int genCode, int osCode, const QString& description, const QString& operation,
                    const QString& fileName) {
  ErrorInfo e;
  e.genCode = genCode;
  e.osCode = osCode;
  e.description = description;
  e.subSystem = QString::fromLatin1(kSubSystem);
  e.operation = operation;
  e.funcSym = operation;
  e.fileName = fileName;
  e.severity = 2;
  return e;
}

}  // namespace vz::db
