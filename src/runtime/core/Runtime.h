// The runtime: the clock, the timers and the frame loop of the process, reached from anywhere as
// the phone runtime's globals are. Tests and headless runs reset it onto a virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/core/Clock.h"
#include "runtime/core/FrameLoop.h"
#include "runtime/core/TimerQueue.h"

namespace rt {

class Runtime {
 public:
  static Runtime& get();
  // Starts afresh on the system clock, or on a virtual clock (answered by virtualClock()).
  // Everything scheduled before is dropped.
  static void reset(bool useVirtualClock);

  Clock& clock() { return *clock_; }
  VirtualClock* virtualClock() { return virtual_; }
  TimerQueue& timers() { return timers_; }
  FrameLoop& loop() { return *loop_; }

 private:
  Runtime();
  std::unique_ptr<Clock> clock_;
  VirtualClock* virtual_ = nullptr;
  TimerQueue timers_;
  std::unique_ptr<FrameLoop> loop_;
};

// Milliseconds since the runtime started (the monotonic clock).
std::int64_t getTimer();
// Milliseconds since 1970 UTC.
double wallTime();

// Timers on the runtime's queue; `owner`, when given, cancels them by its destruction.
TimerId setTimeout(std::int64_t ms, std::function<void()> fn, const Tracked* owner = nullptr);
TimerId setInterval(std::int64_t ms, std::function<void()> fn, const Tracked* owner = nullptr);
bool clearTimer(TimerId id);

}  // namespace rt
