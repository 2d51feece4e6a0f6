// Runs the game without a window on the virtual clock, frame by frame as fast as it goes: plays
// an input script, saves chosen frames as PNG, and ends as a closed window does (deactivate, then
// exiting), so a run seen in a window replays here frame for frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/launch/AppLifecycle.h"
#include "runtime/launch/InputFeed.h"
#include "runtime/launch/RunSettings.h"

namespace rt {

class Stage;

class HeadlessRunner {
 public:
  using Settings = RunSettings;

  // The runtime must be on its virtual clock, the stage the live one.
  HeadlessRunner(Stage& stage, Settings settings);
  // Answers the exit status: 0, or 1 when a screenshot could not be written or its frame was never
  // reached, or when the app stayed suspended past the wait.
  int run();
  AppLifecycle& lifecycle() { return lifecycle_; }

  // A suspended app (frame rate 0) gets this many nominal frame periods without a frame before the
  // run gives up waiting for it to resume.
  static constexpr int kMaxIdleSteps = 24 * 60;
  // Real time each network transfer gets to finish before virtual time moves on, so that a run
  // against a server comes out the same on a fast machine and a slow one.
  static constexpr std::chrono::milliseconds kTransferSettle{2000};

 private:
  // Pumps, with the clock standing still, until no transfer under way has settle time left.
  void settleTransfers();

  Stage& stage_;
  Settings settings_;
  AppLifecycle lifecycle_;
  InputFeed feed_;
  // When each transfer seen under way runs out of settle time.
  std::map<std::uint64_t, std::chrono::steady_clock::time_point> settleDeadlines_;
};

}  // namespace rt
