/*
 * Holds the process's one clock, timer queue and frame loop, and turns relative delays into due
 * times on the monotonic clock before queueing them. The loop is built on the clock and the queue,
 * so swapping the clock means building a new loop.
 */
#include "runtime/core/Runtime.h"

#include <algorithm>

namespace rt {

Runtime::Runtime() : clock_(std::make_unique<SystemClock>()), loop_(std::make_unique<FrameLoop>(*clock_, timers_)) {}

Runtime& Runtime::get() {
  static Runtime runtime;
  return runtime;
}

void Runtime::reset(bool useVirtualClock) {
  Runtime& r = get();
  r.timers_.clear();
  r.loop_.reset();
  if (useVirtualClock) {
    auto v = std::make_unique<VirtualClock>();
    // A borrowed pointer; clock_ owns the object.
    r.virtual_ = v.get();
    r.clock_ = std::move(v);
  } else {
    r.virtual_ = nullptr;
    r.clock_ = std::make_unique<SystemClock>();
  }
  r.loop_ = std::make_unique<FrameLoop>(*r.clock_, r.timers_);
}

std::int64_t getTimer() { return Runtime::get().clock().monotonicMs(); }
double wallTime() { return Runtime::get().clock().wallMs(); }

TimerId setTimeout(std::int64_t ms, std::function<void()> fn, const Tracked* owner) {
  return Runtime::get().timers().schedule(getTimer() + std::max<std::int64_t>(ms, 0), 0, std::move(fn), owner);
}

TimerId setInterval(std::int64_t ms, std::function<void()> fn, const Tracked* owner) {
  // At least 1 ms, because the queue takes an interval of 0 as one-shot.
  const std::int64_t period = std::max<std::int64_t>(ms, 1);
  return Runtime::get().timers().schedule(getTimer() + period, period, std::move(fn), owner);
}

bool clearTimer(TimerId id) { return Runtime::get().timers().cancel(id); }

}  // namespace rt
