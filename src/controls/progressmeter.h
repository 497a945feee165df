#pragma once

#include <QString>
#include <cstdint>

namespace vz {

// Bar position of step n of count, in percent: computed in 64 bits and kept within 1..100, so a
// zero count, step 0 or a step past the end never divides by zero or overflows.
int progressPercent(std::int64_t n, std::int64_t count);

// Bar position of the progress-bar box: below 0 gives 0, above 100 gives 100, fractions are cut.
int barPercent(double value);

// "42 %".
QString percentText(int percent);

// The counting of the progress dialog: the step text and the percentage change together, and
// only when a step moves the bar.
class ProgressMeter {
 public:
  void setCount(std::int64_t count) { m_count = count; }
  std::int64_t count() const { return m_count; }
  int percent() const { return m_percent; }

  // Returns true when the bar moved, that is when the texts are to change.
  bool update(std::int64_t n);

  bool cancelled() const { return m_cancelled; }
  void cancel() { m_cancelled = true; }

 private:
  std::int64_t m_count = 0;
  int m_percent = 0;
  bool m_cancelled = false;
};

}  // namespace vz
