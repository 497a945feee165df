#pragma once

#include <QStringList>
#include <vector>

namespace vz {

// A light call trace of our own: a traced routine puts a scope object on a per-thread stack, so
// the error handler can list the active routines with their current line. Entering a scope
// costs one push of two words; nothing is allocated for the name.
struct TraceFrame {
  const char* name;  // the compiler's full function signature or a given name
  int line;
};

class TraceScope {
 public:
  TraceScope(const char* name, int line);
  ~TraceScope();
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

  // Moves the innermost scope's current line on.
  static void setLine(int line);
};

// The active frames, innermost first.
std::vector<TraceFrame> traceFrames();

// "DtaEtat::pshNeu" from "void vz::DtaEtat::pshNeu(int) const"; a plain name stays as it is.
QString traceRoutineName(const char* signature);

// For a signal handler, without allocating: the active frames of this thread in place (outermost
// first; count set), and the routine name of a signature written into `out` (cut to fit,
// NUL-terminated) with its length returned.
const TraceFrame* traceFrameData(std::size_t* count);
// The thread that calls this is the main one; a handler on another thread reads the main
// thread's frames in place (count 0 on the main thread itself or before it was marked).
void markMainTraceThread();
const TraceFrame* mainTraceFrameData(std::size_t* count);
std::size_t traceRoutineNameTo(const char* signature, char* out, std::size_t capacity);

// The call-stack list of the error handler: one "name (Zeile: n)" per level, innermost first,
// ending at the first level without a line number.
QStringList callStackList();

}  // namespace vz

#define VZ_TRACE_JOIN2(a, b) a##b
#define VZ_TRACE_JOIN(a, b) VZ_TRACE_JOIN2(a, b)
// Traces the enclosing function under its own name.
#define VZ_TRACE() const ::vz::TraceScope VZ_TRACE_JOIN(vzTraceScope_, __LINE__)(__PRETTY_FUNCTION__, __LINE__)
// Traces the enclosing block under a given name (a string literal).
#define VZ_TRACE_AS(name) const ::vz::TraceScope VZ_TRACE_JOIN(vzTraceScope_, __LINE__)(name, __LINE__)
// Records the current line in the innermost traced scope (before a step that may fail).
#define VZ_TRACE_LINE() ::vz::TraceScope::setLine(__LINE__)
