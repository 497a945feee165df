#pragma once

namespace vz {

// A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) leaves an entry in the error log
// before the program ends as it would have without it: the entry's usual head and program lines,
// "Fehlermeldung: PROGRAMMABSTURZ", the signal, the user's last action and the traced routines
// (of the main thread when the signal met a thread that traced none; the machine frames when no
// routine is traced). The handler allocates nothing on any thread: it formats into fixed buffers
// and calls open(2), write(2) and the unwinder loaded at installation. A second thread that
// faults meanwhile waits for the entry. Every thread has an alternate signal stack (the threads
// made after the installation get theirs as they start), so a stack overflow on any of them
// leaves its entry too.

// Installs the handler for the five signals (once; later calls only arm again).
void installCrashLog();

// Takes the error log's place and the program's facts as they are now; the start calls it once
// the data directory is known, and a change of data directory again.
void armCrashLog();

}  // namespace vz
