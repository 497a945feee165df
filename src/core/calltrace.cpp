#include "core/calltrace.h"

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

QString traceRoutineName(const char* signature) {
  QString s = QString::fromUtf8(signature ? signature : "");
  const qsizetype paren = s.indexOf(QLatin1Char('('));
  if (paren <= 0) return s;
  s.truncate(paren);
  // The return type stands before the last blank outside template brackets.
  int depth = 0;
  for (qsizetype i = s.size() - 1; i >= 0; --i) {
    const QChar c = s[i];
    if (c == QLatin1Char('>')) ++depth;
    if (c == QLatin1Char('<')) --depth;
    if (c == QLatin1Char(' ') && depth == 0) {
      s = s.mid(i + 1);
      break;
    }
  }
  if (s.startsWith(QLatin1String("vz::"))) s.remove(0, 4);
  return s;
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
