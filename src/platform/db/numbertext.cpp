#include "platform/db/numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vz::db {

namespace {
double nudge(double scaled) {
  // A few ulps towards the larger magnitude, so that decimal ties written in the source round up.
  return scaled + std::copysign(std::abs(scaled) * 4 * std::numeric_limits<double>::epsilon(), scaled);
}
}  // namespace

double roundHalfAway(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  const double scale = std::pow(10.0, decimals);
  return std::round(nudge(value * scale)) / scale;
}

QByteArray formatNumber(double value, int width, int decimals) {
  if (!std::isfinite(value) || width <= 0) return {};
  decimals = std::max(decimals, 0);
  const double rounded = std::round(nudge(value * std::pow(10.0, decimals)));
  QByteArray text;
  if (std::abs(rounded) < 9e18) {
    const long long n = static_cast<long long>(rounded);
    QByteArray digits = QByteArray::number(n < 0 ? -n : n);
    if (decimals > 0) {
      if (digits.size() <= decimals) digits.prepend(QByteArray(decimals - digits.size() + 1, '0'));
      digits.insert(digits.size() - decimals, '.');
    }
    text = (n < 0 ? QByteArray("-") : QByteArray()) + digits;
  } else {
    text = QByteArray::number(value, 'f', decimals);
  }
  if (text.size() > width) return {};
  return QByteArray(width - text.size(), ' ') + text;
}

double parseNumber(const char* p, int len) {
  int b = 0, e = len;
  while (b < e && (p[b] == ' ' || p[b] == '\0')) ++b;
  while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0')) --e;
  if (b == e) return 0.0;
  if (p[b] == '+') ++b;
  char buf[40];
  const int n = std::min(e - b, int(sizeof buf));
  // A comma as decimal point is not written by xBase engines, but a hand-edited file may hold one.
  for (int i = 0; i < n; ++i) buf[i] = p[b + i] == ',' ? '.' : p[b + i];
  double v = 0.0;
  const auto r = std::from_chars(buf, buf + n, v, std::chars_format::fixed);
  return r.ec == std::errc() ? v : 0.0;
}

}  // namespace vz::db
