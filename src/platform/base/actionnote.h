#pragma once

#include <QString>

namespace vz {

// What the user last asked the program to do ("Befehl INVENTAR", "Schaltfläche PSHOK in
// dlgInvSuchen_vo"), for the entry a crash leaves in the error log. The text is kept in fixed
// buffers, so a signal handler can read it without allocating.
void noteAction(const QString& text);

// The last noted action as UTF-8, never null (empty before the first note). Async-signal-safe:
// a note being written while the signal comes leaves the one before it readable.
const char* lastAction();

}  // namespace vz
