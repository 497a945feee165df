/*
 * Checks the progress helpers: progressPercent keeps results between 1 and 100 and works with
 * 64-bit counts, percentText formats a percentage, ProgressMeter reports an update only when the
 * shown percent changes, barPercent clamps to 0..100, and makeLong and colorRgb pack values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "controls/guimethods.h"
#include "controls/progressmeter.h"

using namespace vz;

TEST(Progress, PercentOfSteps) {
  struct Case {
    std::int64_t n, count;
    int percent;
  } cases[] = {
      {0, 10, 1},   // the bar's minimum
      {1, 250, 1},  // cut, then kept at the minimum
      {5, 10, 50},
      {10, 10, 100},
      {11, 10, 100},
      {-3, 10, 1},
      {1, 0, 100},                             // no division by zero
      {3'000'000'000LL, 4'000'000'000LL, 75},  // beyond 32 bits
      {std::numeric_limits<std::int64_t>::max() - 1, std::numeric_limits<std::int64_t>::max(), 99},
  };
  // For {1, 250}, 0.4 % is cut to 0 and then raised to the floor of 1. The int64 max case must
  // give 99, which a plain double ratio would round up to 100.
  for (const auto& c : cases) EXPECT_EQ(progressPercent(c.n, c.count), c.percent) << c.n << "/" << c.count;
  EXPECT_EQ(percentText(42), QStringLiteral("42 %"));
}

TEST(Progress, TextsChangeOnlyWhenTheBarMoves) {
  ProgressMeter m;
  m.setCount(250);
  EXPECT_TRUE(m.update(1));  // the first update always shows
  // With 250 steps, 2 and 4 are 0.8 % and 1.6 %; both truncate to 1, which is already shown, so
  // nothing is reported. 5 is exactly 2 %.
  EXPECT_FALSE(m.update(2));
  EXPECT_FALSE(m.update(4));
  EXPECT_TRUE(m.update(5));
  EXPECT_EQ(m.percent(), 2);
  EXPECT_FALSE(m.cancelled());
  m.cancel();
  // A cancelled meter still reports updates that move the bar.
  EXPECT_TRUE(m.update(250));
  EXPECT_TRUE(m.cancelled());
}

TEST(Progress, BarBoxClamps) {
  EXPECT_EQ(barPercent(-5), 0);
  EXPECT_EQ(barPercent(250), 100);
  // 42.9 truncates to 42, and NaN falls to the lower bound 0.
  EXPECT_EQ(barPercent(42.9), 42);
  EXPECT_EQ(barPercent(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(GuiMethods, MakeLongAndRgb) {
  static_assert(makeLong(1, 0) == 1);
  // Only the low 16 bits of each argument are used. The low word of 0x12345 is 0x2345, and the low
  // word of 0x10002 is 2, which becomes the high word: 0x22345.
  EXPECT_EQ(makeLong(0x12345, 0x10002), 0x22345u);
  EXPECT_EQ(makeLong(0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFFu);
  // Red goes in the lowest byte (197 is 0xC5) and blue in the highest (255 is 0xFF).
  EXPECT_EQ(colorRgb(197, 240, 255), 0xFFF0C5u);
  EXPECT_EQ(colorRgb(0x1FF, 0, 0x100), 0xFFu);  // each component taken as a byte
}
