#include "platform/base/actionnote.h"

#include <atomic>
#include <cstring>

namespace vz {
namespace {

constexpr std::size_t kCapacity = 256;
// Two buffers: a note goes into the one not shown, then becomes the shown one.
char g_notes[2][kCapacity] = {};
std::atomic<int> g_shown{0};

}  // namespace

void noteAction(const QString& text) {
  const int next = 1 - g_shown.load(std::memory_order_relaxed);
  QByteArray utf8 = text.toUtf8();
  // Cut at a character boundary, never inside a multi-byte sequence.
  qsizetype n = std::min<qsizetype>(utf8.size(), kCapacity - 1);
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(g_notes[next], utf8.constData(), std::size_t(n));
  g_notes[next][n] = '\0';
  g_shown.store(next, std::memory_order_release);
}

const char* lastAction() { return g_notes[g_shown.load(std::memory_order_acquire)]; }

}  // namespace vz
