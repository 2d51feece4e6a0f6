/*
 * Reads the system's steady and wall clocks in milliseconds, and converts wall times to and from
 * local calendar fields through the C library's time functions.
 */
#include "runtime/core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace rt {

namespace {

std::int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SystemClock::SystemClock() : startNs_(steadyNs()) {}

// Subtracts in nanoseconds and divides last, so only the final result is truncated to whole
// milliseconds.
std::int64_t SystemClock::monotonicMs() const { return (steadyNs() - startNs_) / 1000000; }

double SystemClock::wallMs() const {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

CalendarTime toLocalCalendar(double wallMs) {
  // Floor, not truncation, keeps the milliseconds field from going negative before 1970: -1 ms
  // gives secs = -1 and 999 ms.
  const double secs = std::floor(wallMs / 1000.0);
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  CalendarTime c;
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.hours = tm.tm_hour;
  c.minutes = tm.tm_min;
  c.seconds = tm.tm_sec;
  c.milliseconds = static_cast<int>(wallMs - secs * 1000.0);
  c.weekday = tm.tm_wday;
  return c;
}

double fromLocalCalendar(const CalendarTime& c) {
  std::tm tm{};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hours;
  tm.tm_min = c.minutes;
  tm.tm_sec = c.seconds;
  // A negative value makes mktime work out for itself whether daylight saving applies at that
  // local time.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // mktime knows only whole seconds, so the milliseconds are added afterwards, and values above
  // 999 simply carry over.
  return static_cast<double>(t) * 1000.0 + c.milliseconds;
}

}  // namespace rt
