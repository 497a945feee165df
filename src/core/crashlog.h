#pragma once

namespace vz {

// A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) leaves an entry in the error log
// before the program ends as it would have without it: the entry's usual head and program lines,
// "Fehlermeldung: PROGRAMMABSTURZ", the signal, the user's last action and the traced routines.
// The handler only formats into fixed buffers and calls open(2) and write(2).

// Installs the handler for the five signals (once; later calls only arm again).
void installCrashLog();

// Takes the error log's place and the program's facts as they are now; the start calls it once
// the data directory is known, and a change of data directory again.
void armCrashLog();

}  // namespace vz
