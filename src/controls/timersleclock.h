#pragma once

#include <QTime>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/base/value.h"

namespace vz {

// The stopwatch behind the timer field: it adds up its runs on a monotonic clock in milliseconds
// (a run across midnight or a clock change counts right, and there is no 18-hour limit). The
// widget runs a timer at runningInterval() while running() and writes sleTimer() into the field
// at every tick.
class TimerSleClock {
 public:
  using Milliseconds = std::function<std::int64_t()>;
  using TimeOfDay = std::function<QTime()>;

  // Display styles: the time of day, whole seconds, whole minutes, minutes with two decimals.
  enum Style { TimeOfDayText = 0, Seconds = 1, Minutes = 2, DecimalMinutes = 3 };

  // Clocks can be given for tests; by default the steady clock and the current time.
  explicit TimerSleClock(Milliseconds monotonicNow = {}, TimeOfDay timeOfDay = {});

  bool running() const { return m_running; }
  // Starts a stopped clock and answers true (the widget then starts its timer); a running clock
  // keeps its start and answers false.
  bool start();
  // Stops a running clock and keeps the run's time; answers whether it was running.
  bool stop();
  // Stops and clears; the field shows 0.
  void reset();

  int style() const { return m_style; }
  void setStyle(int style) { m_style = style; }
  // Takes effect at the next start.
  void setInterval(int milliseconds) { m_interval = milliseconds; }
  int interval() const { return m_interval; }
  int runningInterval() const { return m_runningInterval; }

  // Earlier runs and the current one.
  std::int64_t elapsedMs() const;
  // The field's value for the current style; none for an unknown style (the field keeps its value).
  std::optional<Value> sleTimer() const;

 private:
  Milliseconds m_now;
  TimeOfDay m_timeOfDay;
  bool m_running = false;
  std::int64_t m_start = 0;
  std::int64_t m_elapsed = 0;
  int m_style = Seconds;
  int m_interval = 500;
  int m_runningInterval = 0;
};

}  // namespace vz
