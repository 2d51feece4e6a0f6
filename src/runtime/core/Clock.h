// Clocks of the runtime: a monotonic millisecond clock (what timers and frame pacing use) and a
// wall clock in milliseconds since 1970 UTC. The virtual clock moves only when told, so tests and
// headless runs are repeatable.
#pragma once

#include <cstdint>

namespace rt {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the clock started; never goes back.
  virtual std::int64_t monotonicMs() const = 0;
  // Milliseconds since 1970-01-01 UTC.
  virtual double wallMs() const = 0;
};

class SystemClock final : public Clock {
 public:
  SystemClock();
  std::int64_t monotonicMs() const override;
  double wallMs() const override;

 private:
  std::int64_t startNs_;
};

class VirtualClock final : public Clock {
 public:
  // Starts at monotonic 0 and the given wall time (default 2026-01-01 00:00:00 UTC).
  explicit VirtualClock(double wallStartMs = 1767225600000.0) : wallStart_(wallStartMs) {}
  std::int64_t monotonicMs() const override { return mono_; }
  double wallMs() const override { return wallStart_ + static_cast<double>(mono_) + wallShift_; }

  void advance(std::int64_t ms) { mono_ += ms < 0 ? 0 : ms; }
  void advanceTo(std::int64_t monoMs) {
    if (monoMs > mono_) mono_ = monoMs;
  }
  // Moves the wall clock alone (the player changed the device's date).
  void shiftWall(double ms) { wallShift_ += ms; }

 private:
  std::int64_t mono_ = 0;
  double wallStart_;
  double wallShift_ = 0;
};

// A local calendar reading of a wall time, in the process's time zone (TZ).
struct CalendarTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;
  int weekday = 4;  // 0 Sunday .. 6 Saturday
};

CalendarTime toLocalCalendar(double wallMs);
// The wall time of a local calendar reading; fields out of range carry over (month 13 is January
// of the next year), as the runtime's dates do.
double fromLocalCalendar(const CalendarTime& t);

}  // namespace rt
