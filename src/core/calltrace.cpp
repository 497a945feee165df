#include "core/calltrace.h"

#include <algorithm>
#include <cstring>

namespace vz {
namespace {

thread_local std::vector<TraceFrame> t_frames;

}  // namespace

TraceScope::TraceScope(const char* name, int line) { t_frames.push_back({name, line}); }

TraceScope::~TraceScope() { t_frames.pop_back(); }

void TraceScope::setLine(int line) {
  if (!t_frames.empty()) t_frames.back().line = line;
}

std::vector<TraceFrame> traceFrames() { return {t_frames.rbegin(), t_frames.rend()}; }

const TraceFrame* traceFrameData(std::size_t* count) {
  *count = t_frames.size();
  return t_frames.data();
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
