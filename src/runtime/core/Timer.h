// A timer object that dispatches "timer" on each pass and "timerComplete" after the last one
// (repeatCount 0 repeats until stopped).
#pragma once

#include <cstdint>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/TimerQueue.h"

namespace rt {

class Timer : public EventDispatcher {
 public:
  explicit Timer(double delayMs, int repeatCount = 0);
  ~Timer() override;

  void start();
  void stop();
  // Stops and sets the count back to 0.
  void reset();
  bool running() const { return id_ != 0; }
  int currentCount() const { return count_; }
  double delay() const { return delayMs_; }
  void setDelay(double ms);
  int repeatCount() const { return repeatCount_; }

 private:
  void fire();
  double delayMs_;
  int repeatCount_;
  int count_ = 0;
  TimerId id_ = 0;
};

}  // namespace rt
