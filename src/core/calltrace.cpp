#include "core/calltrace.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vz {
namespace {

// A fixed array per thread, constant-initialised and trivially destructible: the thread's first
// use (perhaps in a signal handler) runs no constructor and registers no destructor, so nothing
// is allocated. Levels beyond the array are counted but not kept.
constexpr std::size_t kMaxFrames = 256;
struct ThreadTrace {
  TraceFrame frames[kMaxFrames];
  std::size_t depth;
};
constinit thread_local ThreadTrace t_trace{};
std::atomic<const ThreadTrace*> g_mainTrace{nullptr};

std::size_t kept(const ThreadTrace& t) { return std::min(t.depth, kMaxFrames); }

}  // namespace

TraceScope::TraceScope(const char* name, int line) {
  ThreadTrace& t = t_trace;
  if (t.depth < kMaxFrames) t.frames[t.depth] = {name, line};
  // Published after the frame, so a handler reading it on another thread sees whole frames.
  std::atomic_signal_fence(std::memory_order_release);
  ++t.depth;
}

TraceScope::~TraceScope() { --t_trace.depth; }

void TraceScope::setLine(int line) {
  ThreadTrace& t = t_trace;
  if (t.depth > 0 && t.depth <= kMaxFrames) t.frames[t.depth - 1].line = line;
}

std::vector<TraceFrame> traceFrames() {
  const ThreadTrace& t = t_trace;
  std::vector<TraceFrame> frames(t.frames, t.frames + kept(t));
  std::reverse(frames.begin(), frames.end());
  return frames;
}

const TraceFrame* traceFrameData(std::size_t* count) {
  *count = kept(t_trace);
  return t_trace.frames;
}

void markMainTraceThread() { g_mainTrace.store(&t_trace, std::memory_order_release); }

const TraceFrame* mainTraceFrameData(std::size_t* count) {
  const ThreadTrace* t = g_mainTrace.load(std::memory_order_acquire);
  *count = t && t != &t_trace ? kept(*t) : 0;
  return t ? t->frames : nullptr;
}

std::size_t traceRoutineNameTo(const char* signature, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  const char* s = signature ? signature : "";
  std::size_t end = 0;
  while (s[end] && s[end] != '(') ++end;
  std::size_t begin = 0;
  if (s[end] == '(' && end > 0) {
    // The return type stands before the last blank outside template brackets.
    int depth = 0;
    for (std::size_t i = end; i-- > 0;) {
      if (s[i] == '>') ++depth;
      if (s[i] == '<') --depth;
      if (s[i] == ' ' && depth == 0) {
        begin = i + 1;
        break;
      }
    }
    if (end - begin >= 4 && std::strncmp(s + begin, "vz::", 4) == 0) begin += 4;
  } else {
    while (s[end]) ++end;
  }
  const std::size_t n = std::min(end - begin, capacity - 1);
  std::memcpy(out, s + begin, n);
  out[n] = '\0';
  return n;
}

QString traceRoutineName(const char* signature) {
  const char* s = signature ? signature : "";
  QByteArray name(qsizetype(std::strlen(s)) + 1, Qt::Uninitialized);
  name.truncate(qsizetype(traceRoutineNameTo(s, name.data(), std::size_t(name.size()))));
  return QString::fromUtf8(name);
}

QStringList callStackList() {
  QStringList list;
  for (const TraceFrame& f : traceFrames()) {
    if (f.line == 0) break;
    list.append(traceRoutineName(f.name) + QStringLiteral(" (Zeile: ") + QString::number(f.line) + QLatin1Char(')'));
  }
  return list;
}

}  // namespace vz
