/*
 * Decides when frames are due and runs their work in a fixed order. In real time the caller calls
 * pump repeatedly and sleeps for the time it answers; in virtual time advanceTo moves the clock
 * from one due moment to the next. Both choose between runFrame and runPausedTick by the frame
 * rate, and both read due times from one schedule, a base time plus a counted number of periods.
 * Steps, paused steps and pollers share one list, which runSteps filters, and which is purged only
 * when no run is in progress.
 */
#include "runtime/core/FrameLoop.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Trace.h"

namespace rt {

namespace {

constexpr double kNominalPeriodMs = 1000.0 / 24.0;

void guarded(const std::function<void()>& fn, const char* where) {
  try {
    fn();
  } catch (const std::exception& e) {
    trace(std::string("[runtime] <ERROR> uncaught exception in ") + where + " @ " + e.what());
  } catch (...) {
    trace(std::string("[runtime] <ERROR> uncaught exception in ") + where);
  }
}

}  // namespace

FrameLoop::FrameLoop(Clock& clock, TimerQueue& timers) : clock_(clock), timers_(timers) { rebaseSchedule(); }

// Starts the schedule afresh from now, with the next tick one period away.
void FrameLoop::rebaseSchedule() {
  scheduleBase_ = static_cast<double>(clock_.monotonicMs());
  scheduleIndex_ = 1;
}

void FrameLoop::setFrameRate(double fps) {
  // The negated test also catches NaN, which fails every comparison. NaN, negative and infinite
  // rates all become 0, which suspends frames.
  if (!(fps >= 0) || std::isinf(fps)) fps = 0;
  // Setting the same rate again must not rebase, or repeated calls would keep pushing the next
  // frame back.
  if (fps == fps_) return;
  fps_ = fps;
  rebaseSchedule();
}

std::int64_t FrameLoop::nextFrameDueMs() const {
  if (fps_ <= 0) return INT64_MAX;
  // Counting periods from the base keeps rounding from building up: at 24 fps from base 0, frames
  // fall due at 42, 84 and 125 ms. The small subtraction stops floating-point noise just above a
  // whole number from costing an extra millisecond.
  return static_cast<std::int64_t>(std::ceil(scheduleBase_ + static_cast<double>(scheduleIndex_) * (1000.0 / fps_) - 1e-9));
}

std::int64_t FrameLoop::nextPausedTickDueMs() const {
  return static_cast<std::int64_t>(std::ceil(scheduleBase_ + static_cast<double>(scheduleIndex_) * kNominalPeriodMs - 1e-9));
}

std::int64_t FrameLoop::nextTickDueMs() const { return fps_ > 0 ? nextFrameDueMs() : nextPausedTickDueMs(); }

StepId FrameLoop::addStep(FramePhase phase, std::function<void()> fn, const Tracked* owner) {
  steps_.push_back({++nextStep_, phase, false, false, std::move(fn), OwnerRef(owner)});
  return nextStep_;
}

StepId FrameLoop::addPoller(std::function<void()> fn, const Tracked* owner) {
  steps_.push_back({++nextStep_, FramePhase::Input, true, false, std::move(fn), OwnerRef(owner)});
  return nextStep_;
}

StepId FrameLoop::addPausedStep(FramePhase phase, std::function<void()> fn, const Tracked* owner) {
  steps_.push_back({++nextStep_, phase, false, true, std::move(fn), OwnerRef(owner)});
  return nextStep_;
}

void FrameLoop::remove(StepId id) {
  for (auto& s : steps_) {
    if (s.id == id) s.removed = true;
  }
  // While steps run, the entry is only marked, because erasing would shift the indexes runSteps is
  // using; the outermost runSteps erases it on finishing.
  if (running_ == 0) std::erase_if(steps_, [](const Step& s) { return s.removed; });
}

void FrameLoop::runSteps(bool pollers, FramePhase phase, bool paused) {
  // A depth rather than a flag, since a step may cause another runSteps inside this one.
  ++running_;
  // Steps added during this run lie beyond n and wait for the next one.
  const std::size_t n = steps_.size();
  for (std::size_t i = 0; i < n && i < steps_.size(); ++i) {
    if (steps_[i].removed || steps_[i].poller != pollers || (!pollers && steps_[i].phase != phase)) continue;
    if (!pollers && steps_[i].paused != paused) continue;
    if (!steps_[i].owner.alive()) {
      steps_[i].removed = true;
      continue;
    }
    auto fn = steps_[i].fn;  // the step may remove itself or add others
    guarded(fn, pollers ? "a poller" : "a frame step");
  }
  if (--running_ == 0) std::erase_if(steps_, [](const Step& s) { return s.removed; });
}

void FrameLoop::fireDueTimers() {
  // The time is read once, so slow handlers on a real clock do not keep extending what counts as
  // due.
  const std::int64_t now = clock_.monotonicMs();
  while (timers_.fireNext(now)) {
  }
}

void FrameLoop::poll() { runSteps(true, FramePhase::Input); }

void FrameLoop::runFrame() {
  fireDueTimers();
  poll();
  runSteps(false, FramePhase::Input);
  runSteps(false, FramePhase::Timeline);
  EventDispatcher::broadcastEnterFrame();
  EventDispatcher::broadcastExitFrame();
  runSteps(false, FramePhase::Render);
  // Counted last, so code running within a frame still sees the number of frames completed before
  // it.
  ++frames_;
}

void FrameLoop::runPausedTick() {
  fireDueTimers();
  poll();
  runSteps(false, FramePhase::Input, true);
  runSteps(false, FramePhase::Render, true);
  ++pausedTicks_;
}

std::int64_t FrameLoop::pump() {
  fireDueTimers();
  if (clock_.monotonicMs() >= nextTickDueMs()) {
    // Each polls as its first step: once per pump is enough.
    if (fps_ > 0) runFrame();
    else runPausedTick();
    ++scheduleIndex_;
    // Far behind (a slow frame, a stop in a debugger): drop the missed frames, never burst.
    if (clock_.monotonicMs() >= nextTickDueMs()) rebaseSchedule();
  } else {
    poll();
  }
  std::int64_t wait = kMaxSleepMs;
  if (auto due = timers_.nextDue()) wait = std::min(wait, *due - clock_.monotonicMs());
  wait = std::min(wait, nextTickDueMs() - clock_.monotonicMs());
  // A timer or tick already overdue makes the wait negative; the caller then gets 0.
  return std::max<std::int64_t>(wait, 0);
}

void FrameLoop::advanceTo(std::int64_t target) {
  auto* clock = dynamic_cast<VirtualClock*>(&clock_);
  if (!clock) {
    trace("[runtime] <ERROR> advanceTo needs the virtual clock");
    return;
  }
  for (;;) {
    const std::int64_t timerDue = timers_.nextDue().value_or(INT64_MAX);
    const std::int64_t frameDue = nextTickDueMs();
    const std::int64_t next = std::min(timerDue, frameDue);
    if (next > target) break;
    clock->advanceTo(next);
    // On a tie the timers go first, and the tick runs on the next pass at the same clock time.
    // Unlike pump, this loop drops no frames: advancing 100 ms from a fresh 24 fps schedule runs
    // those at 42 and 84.
    if (timerDue <= frameDue) {
      fireDueTimers();
      poll();
    } else {
      if (fps_ > 0) runFrame();
      else runPausedTick();
      ++scheduleIndex_;
    }
  }
  // Covers the stretch after the last due moment. The pollers run here even when nothing came due.
  clock->advanceTo(target);
  fireDueTimers();
  poll();
}

void FrameLoop::advanceBy(std::int64_t ms) { advanceTo(clock_.monotonicMs() + std::max<std::int64_t>(ms, 0)); }

bool FrameLoop::stepFrame() {
  if (fps_ <= 0) {
    const std::uint64_t before = pausedTicks_;
    while (pausedTicks_ == before && fps_ <= 0) advanceTo(nextPausedTickDueMs());
    return false;
  }
  // One advance may not be enough, because a timer or poller on the way can change the rate and so
  // move the due time. If the rate drops to 0 before a frame has run, the answer is false.
  const std::uint64_t before = frames_;
  while (frames_ == before && fps_ > 0) advanceTo(nextFrameDueMs());
  return frames_ != before;
}

}  // namespace rt
