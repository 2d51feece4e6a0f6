/*
 * Wraps a repeating queue entry in an object that counts its passes and dispatches events; a
 * nonzero id_ means it is running.
 */
#include "runtime/core/Timer.h"

#include <cmath>

#include "runtime/core/Runtime.h"

namespace rt {

Timer::Timer(double delayMs, int repeatCount) : delayMs_(delayMs), repeatCount_(repeatCount) {}

Timer::~Timer() { stop(); }

void Timer::start() {
  if (id_) return;
  const auto period = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::llround(delayMs_)));
  id_ = Runtime::get().timers().schedule(getTimer() + period, period, [this] { fire(); }, this);
}

void Timer::stop() {
  if (id_) Runtime::get().timers().cancel(id_);
  id_ = 0;
}

void Timer::reset() {
  stop();
  count_ = 0;
}

void Timer::setDelay(double ms) {
  delayMs_ = ms;
  if (running()) {
    stop();
    start();
  }
}

void Timer::fire() {
  ++count_;
  const bool last = repeatCount_ > 0 && count_ >= repeatCount_;
  // Stopped before dispatching, so a "timer" listener can start it again.
  if (last) stop();
  // A listener may destroy this timer; `last` and the token are locals, so checking them
  // afterwards touches no member.
  const auto life = lifeToken();
  dispatchEvent(Event(std::string(events::TIMER)));
  if (last && !life.expired()) dispatchEvent(Event(std::string(events::TIMER_COMPLETE)));
}

}  // namespace rt
