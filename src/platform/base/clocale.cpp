#include "platform/base/clocale.h"

#include <clocale>

namespace vz {

namespace {

// The process locale with the C rules for numbers and times; made once (null when it cannot be
// made: then nothing is switched).
locale_t cNumbers() {
  static const locale_t numbers = [] {
    const locale_t base = duplocale(LC_GLOBAL_LOCALE);
    if (!base) return locale_t(nullptr);
    const locale_t made = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "C", base);
    if (!made) freelocale(base);
    return made;
  }();
  return numbers;
}

}  // namespace

void useCNumberFormat() {
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_TIME, "C");
}

CNumberScope::CNumberScope() : m_previous(cNumbers() ? uselocale(cNumbers()) : nullptr) {}

CNumberScope::~CNumberScope() {
  if (m_previous) uselocale(m_previous);
}

}  // namespace vz
