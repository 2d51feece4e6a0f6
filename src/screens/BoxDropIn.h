// The drop-in of a stage box, shared by both box kinds: from 34 units above its resting height
// at opacity 0.47 down to rest with a small bounce, one step per call, 11 steps. The resting
// height is the box's height on its panel before anything moved it.
#pragma once

#include <array>

#include "runtime/display/DisplayObject.h"

class BoxDropIn {
 public:
  // Step tables (index 0 unused): offset from the resting height, opacity and vertical scale.
  static constexpr std::array<double, 12> MOVE_Y = {0, -34, -29.75, -25.5, -12.75, 0, 4.5, -3, -1.5, 0, 0, 0};
  static constexpr std::array<double, 12> MOVE_ALPHA = {0, 0.47, 0.53, 0.6, 0.8, 1, 1, 1, 1, 1, 1, 1};
  static constexpr std::array<double, 12> MOVE_SCALEY = {0, 1, 1, 1, 1, 1, 0.92, 1.05, 1.025, 1, 1, 1};
  static constexpr int kSteps = 11;

  // Records the resting height on the first call.
  void keepRest(const rt::DisplayObject& box);
  void start(rt::DisplayObject& box);
  void reset(rt::DisplayObject& box);
  // One step while dropping: place, opacity and vertical scale of the step; landed at step 11.
  void loop(rt::DisplayObject& box);
  // 0 idle, 1 dropping, 2 landed.
  int stat() const { return stat_; }

 private:
  int stat_ = 0;
  int step_ = 0;
  double restY_ = 0;
  bool restKnown_ = false;
};
