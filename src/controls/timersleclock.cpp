/*
 * Totals run time from an injectable millisecond clock: start() takes a reading, stop() adds the
 * difference to m_elapsed, and elapsedMs() adds the open run on top. sleTimer() turns that total
 * into the field's value for the chosen style.
 */
#include "controls/timersleclock.h"

#include <chrono>
#include <cmath>

namespace vz {

TimerSleClock::TimerSleClock(Milliseconds monotonicNow, TimeOfDay timeOfDay)
    : m_now(monotonicNow ? std::move(monotonicNow) : Milliseconds([] {
        // Only differences of readings are used, so the steady clock's epoch does not matter.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
      })),
      m_timeOfDay(timeOfDay ? std::move(timeOfDay) : TimeOfDay([] { return QTime::currentTime(); })) {}

bool TimerSleClock::start() {
  if (m_running) return false;
  m_running = true;
  m_start = m_now();
  // Captured here, so setInterval() during a run changes nothing until the next start.
  m_runningInterval = m_interval;
  return true;
}

bool TimerSleClock::stop() {
  if (!m_running) return false;
  m_elapsed += m_now() - m_start;
  m_running = false;
  return true;
}

void TimerSleClock::reset() {
  // Stopping first keeps the open run from being added after the clearing.
  stop();
  m_start = 0;
  m_elapsed = 0;
}

std::int64_t TimerSleClock::elapsedMs() const { return m_elapsed + (m_running ? m_now() - m_start : 0); }

std::optional<Value> TimerSleClock::sleTimer() const {
  const std::int64_t ms = elapsedMs();
  switch (m_style) {
    case TimeOfDayText:
      // This style shows the clock, not the elapsed total.
      return Value(m_timeOfDay().toString(QStringLiteral("HH:mm:ss")));
    case Seconds:
      return Value(static_cast<long long>(ms / 1000));
    case Minutes:
      return Value(static_cast<long long>(ms / 1000 / 60));
    case DecimalMinutes:
      // Rounded to hundredths of a minute: 90 500 ms gives 150.83, rounded 151, so 1.51.
      return Value(std::round(static_cast<double>(ms) / 600.0) / 100.0);
    default:
      return std::nullopt;
  }
}

}  // namespace vz
