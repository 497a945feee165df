/*
 * Maps step counts and raw values to bar percentages and their text; ProgressMeter keeps the last
 * percentage so that update() reports only real movement.
 */
#include "controls/progressmeter.h"

#include <algorithm>
#include <cmath>

namespace vz {

int progressPercent(std::int64_t n, std::int64_t count) {
  if (count <= 0 || n >= count) return 100;
  if (n <= 0) return 1;
  // 0 < n < count: the product needs more than 64 bits only for huge counts.
  const auto p = static_cast<std::int64_t>(static_cast<__int128>(n) * 100 / count);
  return static_cast<int>(std::clamp<std::int64_t>(p, 1, 100));
}

int barPercent(double value) {
  if (std::isnan(value) || value < 0) return 0;
  if (value > 100) return 100;
  return static_cast<int>(value);
}

QString percentText(int percent) { return QString::number(percent) + QStringLiteral(" %"); }

bool ProgressMeter::update(std::int64_t n) {
  const int p = progressPercent(n, m_count);
  // Steps 1 and 2 of 1000 both give 1, so the second call returns false.
  if (p == m_percent) return false;
  m_percent = p;
  return true;
}

}  // namespace vz
