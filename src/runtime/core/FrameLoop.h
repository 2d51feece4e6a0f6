// The frame loop: what one tick of the runtime does, and when ticks happen.
//
// Work that never waits for a frame, on every pump of the loop, even at frame rate 0:
//   due timers (each at its own due time), then the pollers (network, native events).
// One frame, at the frame rate (none at rate 0), in this fixed order:
//   1. due timers and pollers, as above;
//   2. Input: queued pointer and touch input is delivered;
//   3. Timeline: playheads advance one frame and run the scripts of the frames they reach;
//   4. enterFrame: every subscriber receives it, on the display list or not, in subscription order;
//      then exitFrame, the same way, for work that must see every frame handler's changes;
//   5. Render: the display list is drawn.
// So a handler that asks a clip to play sees the clip's new frame in the next tick's step 3, and a
// 1 ms timer set during a frame fires before the next frame's input.
//
// At frame rate 0 (the game suspended) no frame runs and the frame count stands still, but a
// paused tick comes at the nominal 24 fps: due timers and pollers, then the paused steps of the
// Input phase, then those of the Render phase. No Timeline step and no enterFrame: that is how
// something shown above the suspended game (a simulated video advert) still takes presses and is
// drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/core/Clock.h"
#include "runtime/core/TimerQueue.h"
#include "runtime/core/Tracked.h"

namespace rt {

enum class FramePhase { Input, Timeline, Render };

using StepId = std::uint64_t;

class FrameLoop {
 public:
  FrameLoop(Clock& clock, TimerQueue& timers);

  double frameRate() const { return fps_; }
  // Any rate from 0 (no frames) up; the next frame comes one period after the change.
  void setFrameRate(double fps);

  StepId addStep(FramePhase phase, std::function<void()> fn, const Tracked* owner = nullptr);
  StepId addPoller(std::function<void()> fn, const Tracked* owner = nullptr);
  // A step of the paused ticks (Input or Render phase); it does not run in frames.
  StepId addPausedStep(FramePhase phase, std::function<void()> fn, const Tracked* owner = nullptr);
  void remove(StepId id);

  // Real time: fires due timers, polls, and runs one frame if one is due. Answers how many ms the
  // caller may sleep before anything more is due (capped, so pollers run often).
  std::int64_t pump();
  // Runs one frame now, whatever the schedule.
  void runFrame();

  // Virtual time (the loop's clock must be a VirtualClock): move time forward, firing timers and
  // frames in time order as they come due.
  void advanceBy(std::int64_t ms);
  void advanceTo(std::int64_t monoMs);
  // Moves time to the next frame and runs it. At frame rate 0 it moves to the next paused tick,
  // running timers, pollers and that tick, and answers false.
  bool stepFrame();

  std::uint64_t frameCount() const { return frames_; }
  // Monotonic ms at which the next frame is due (only meaningful at a rate above 0).
  std::int64_t nextFrameDueMs() const;
  // Paused ticks run so far, and when the next is due (only meaningful at rate 0).
  std::uint64_t pausedTickCount() const { return pausedTicks_; }
  std::int64_t nextPausedTickDueMs() const;

  static constexpr std::int64_t kMaxSleepMs = 5;

 private:
  struct Step {
    StepId id;
    FramePhase phase;
    bool poller;
    bool paused;
    std::function<void()> fn;
    OwnerRef owner;
    bool removed = false;
  };
  void fireDueTimers();
  void poll();
  void runSteps(bool pollers, FramePhase phase, bool paused = false);
  void runPausedTick();
  // When the next frame (or, at rate 0, the next paused tick) is due.
  std::int64_t nextTickDueMs() const;
  void rebaseSchedule();

  Clock& clock_;
  TimerQueue& timers_;
  double fps_ = 24;
  double scheduleBase_ = 0;     // ms of frame 0 of the current schedule
  std::uint64_t scheduleIndex_ = 1;  // the next frame is scheduleBase_ + index * period
  std::uint64_t frames_ = 0;
  std::uint64_t pausedTicks_ = 0;
  std::vector<Step> steps_;
  StepId nextStep_ = 0;
  int running_ = 0;
};

}  // namespace rt
