#include "platform/db/numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vz::db {

namespace {
// The powers of ten that are exact doubles.
constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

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

bool formatNumberInto(double value, int width, int decimals, char* out) {
  if (!std::isfinite(value) || width <= 0) return false;
  decimals = std::max(decimals, 0);
  const double scale = decimals < 16 ? kPowers[decimals] : std::pow(10.0, decimals);
  const double rounded = std::round(nudge(value * scale));
  char buf[400];
  int len = 0;
  if (std::abs(rounded) < 9e18) {
    const long long n = static_cast<long long>(rounded);
    unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    // Digits from the right, with the point after `decimals` of them and at least one before it.
    char rev[40];
    int r = 0;
    for (int i = 0; u != 0 || i <= decimals; ++i) {
      if (decimals > 0 && i == decimals) rev[r++] = '.';
      rev[r++] = static_cast<char>('0' + u % 10);
      u /= 10;
    }
    if (n < 0) rev[r++] = '-';
    for (int i = r - 1; i >= 0; --i) buf[len++] = rev[i];
  } else {
    const QByteArray text = QByteArray::number(value, 'f', decimals);
    if (text.size() > width || text.size() > qsizetype(sizeof buf)) return false;
    len = int(text.size());
    std::copy(text.constData(), text.constData() + len, buf);
  }
  if (len > width) return false;
  std::fill(out, out + (width - len), ' ');
  std::copy(buf, buf + len, out + (width - len));
  return true;
}

QByteArray formatNumber(double value, int width, int decimals) {
  if (width <= 0) return {};
  QByteArray text(width, Qt::Uninitialized);
  if (!formatNumberInto(value, width, decimals, text.data())) return {};
  return text;
}

double parseNumber(const char* p, int len) {
  int b = 0, e = len;
  while (b < e && (p[b] == ' ' || p[b] == '\0')) ++b;
  while (e > b && (p[e - 1] == ' ' || p[e - 1] == '\0')) --e;
  if (b == e) return 0.0;
  if (p[b] == '+') ++b;
  // A comma as decimal point is not written by xBase engines, but a hand-edited file may hold one.
  const auto point = [](char c) { return c == '.' || c == ','; };
  // Field widths keep most numbers to 15 digits: their value and the power of ten are exact
  // doubles, so one division rounds as the general parser does, at a fraction of its time.
  {
    const bool negative = b < e && p[b] == '-';
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1;
    int i = negative ? b + 1 : b;
    for (; i < e; ++i) {
      const char c = p[i];
      if (c >= '0' && c <= '9') {
        digits = digits * 10 + std::uint64_t(c - '0');
        ++count;
        if (decimals >= 0) ++decimals;
      } else if (point(c) && decimals < 0) {
        decimals = 0;
      } else {
        break;
      }
    }
    if (i == e && count > 0 && count <= 15) {
      const double v = double(digits) / kPowers[std::max(decimals, 0)];
      return negative ? -v : v;
    }
  }
  char buf[40];
  const int n = std::min(e - b, int(sizeof buf));
  for (int i = 0; i < n; ++i) buf[i] = point(p[b + i]) ? '.' : p[b + i];
  double v = 0.0;
  const auto r = std::from_chars(buf, buf + n, v, std::chars_format::fixed);
  return r.ec == std::errc() ? v : 0.0;
}

}  // namespace vz::db
