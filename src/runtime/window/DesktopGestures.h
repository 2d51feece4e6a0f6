// What a desktop player does, turned into the input a phone would give, at design coordinates:
// the mouse is the pointer (which the stage also treats as touch point 0); a drag with Ctrl held adds a second finger mirrored
// about the press point; a wheel notch plays a short two-finger pinch about the cursor; each
// finger of a touch screen is a touch point of its own. Touch point 0 is the mouse's; fingers,
// real or made up, take the lowest id free from 1. Made-up fingers (the mirror, the wheel's pinch)
// are marked: they send touch events only, so a notch over a button never presses it. Kept apart
// from SDL so it can be tested.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "runtime/launch/InputScript.h"

namespace rt {

class DesktopGestures {
 public:
  // Each call answers the input it gives, stamped with `frame` (the frame that will deliver it).
  std::vector<ScriptedInput> mouseDown(double x, double y, bool ctrl, std::uint64_t frame);
  std::vector<ScriptedInput> mouseMove(double x, double y, std::uint64_t frame);
  std::vector<ScriptedInput> mouseUp(double x, double y, std::uint64_t frame);
  // Wheel notches (positive: away from the player, which zooms in).
  std::vector<ScriptedInput> wheel(double x, double y, int notches, std::uint64_t frame);
  std::vector<ScriptedInput> fingerDown(std::int64_t finger, double x, double y, std::uint64_t frame);
  std::vector<ScriptedInput> fingerMove(std::int64_t finger, double x, double y, std::uint64_t frame);
  std::vector<ScriptedInput> fingerUp(std::int64_t finger, double x, double y, std::uint64_t frame);
  // Once a frame, before its input is delivered: the steps of a running wheel pinch.
  std::vector<ScriptedInput> frame(std::uint64_t frame);
  // Focus lost: every finger, the mouse and the pinch are let go, so nothing stays pressed.
  std::vector<ScriptedInput> releaseAll(std::uint64_t frame);

  bool mousePressed() const { return mouseDown_; }

  // The pinch: fingers this far from the cursor at the start, spread by this factor a step.
  static constexpr double kPinchStartHalf = 60;
  static constexpr double kPinchStepFactor = 1.06;
  static constexpr int kPinchStepsPerNotch = 3;
  // Ctrl+drag adds its mirrored finger once the drag is this long, so the two never coincide.
  static constexpr double kMirrorStartDistance = 4;

 private:
  int takeId();
  void freeId(int id);

  bool mouseDown_ = false;
  bool ctrl_ = false;
  double mouseX_ = 0, mouseY_ = 0;
  int mirrorId_ = -1;  // the Ctrl+drag finger, once down
  double pressX_ = 0, pressY_ = 0;
  struct Finger {
    int id;
    double x, y;
  };
  std::map<std::int64_t, Finger> fingers_;  // by SDL's finger id
  std::vector<bool> used_{true};  // index 0: the mouse

  struct Pinch {
    int ids[2] = {-1, -1};
    double cx = 0, cy = 0, half = 0;
    int steps = 0;  // left to play; at 0 the fingers lift on the next frame
    double factor = 1;
  } pinch_;
  bool pinching_ = false;
};

}  // namespace rt
