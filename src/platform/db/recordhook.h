#pragma once

#include <QByteArrayView>
#include <cstdint>

#include "platform/base/error.h"

namespace vz::db {

class DbServer;

// One change of a record as it went to disk. Images are whole records: the deletion flag byte
// followed by the fields as stored; `before` is empty for an appended record.
struct RecordChange {
  enum class Kind { Append, Update, Delete, Recall };
  Kind kind = Kind::Update;
  std::uint32_t recno = 0;
  QByteArrayView before;
  QByteArrayView after;
};

// Receives every change a server makes, in one place, for index maintenance. Every append,
// field write, delete and recall of a server passes through recordChanged after the new image
// is on disk, while the server still holds the locks under which it changed the record (the
// record or file lock, and on append the header lock). Pack and zap end with tableRebuilt.
// RecordView (dbserver.h) evaluates key expressions on an image.
//
// beginChange runs before the record is written (after the record's own locks are taken) and
// endChange after recordChanged, on every way out: a hook takes the locks its own files need
// there, so that a change it cannot follow is refused before anything is written.
//
// A hook that collects appends (collectsAppends) follows a record the server appended as one
// change: the append itself reaches it as HeldAppend (it sets aside what it will need, so that
// a change it could not take is still refused before anything is written, and does nothing
// else); the record's writes while the server holds it (locked, in shared use) pass it by; when
// the server lets the record go (moves, appends, commits, unlocks, closes, or uses an order),
// it begins again (Release) and gets the record as it is then as one append.
enum class ChangeStage { Change, HeldAppend, Release };

class RecordHook {
 public:
  virtual ~RecordHook() = default;
  // Returning false refuses the change; nothing is written and the server raises `error`.
  virtual bool beginChange(DbServer& server, ChangeStage stage, ErrorInfo& error) {
    (void)server;
    (void)stage;
    (void)error;
    return true;
  }
  // Whether the hook collects appends now (the server holds an appended record only then).
  virtual bool collectsAppends() const { return false; }
  virtual void endChange(DbServer& server) { (void)server; }
  // Returning false reports a failure (the index could not be written); the server raises
  // `error`. An update stays; an appended record is taken away again, so the hook must undo
  // what it did for it.
  virtual bool recordChanged(DbServer& server, const RecordChange& change, ErrorInfo& error) = 0;
  virtual bool tableRebuilt(DbServer& server, ErrorInfo& error) = 0;
};

}  // namespace vz::db
