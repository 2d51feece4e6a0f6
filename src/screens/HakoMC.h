// A stage box of the stage select (hako: box): one stage of worlds 1-6 in its state, locked with
// the padlock of the key kind that unlocks it, unlocked with the NEW badge, cleared with the clear
// stamp; and its drop-in when a panel comes in. The library makes it for every "HakoMC" placed in
// a panel or a pop-up.
//
// Art: hako_mc (holder of the box picture, anchored at its bottom centre; taps go here), kagi_mc
// (a ZyomaeMC holding the padlock, centred), new_mc (NEW badge), clear_mc (the stamp: frame 1
// blank, its run from frame 2, resting on its last frame).
#pragma once

#include <array>

#include "runtime/display/MovieClip.h"
#include "screens/BoxDropIn.h"

class HakoMC : public rt::MovieClip {
 public:
  HakoMC();

  // Shows the stage in the state (100 locked, 0 new, 1 opened, 2 started, 3 cleared).
  void _init(int world, int stage, int state);
  // Starts the drop-in: shown, dropping, step 0.
  void _start();
  // Idle and hidden.
  void _reset();
  // One drop-in step.
  void _loop();
  // Drop-in state: 0 idle, 1 dropping, 2 landed.
  int _is_stat() const { return drop_.stat(); }
  // Drops the pictures.
  void _remove();

  int world() const { return world_; }
  int stage() const { return stage_; }

  // Drop-in step tables, shared by both box kinds (index 0 unused).
  static constexpr auto MOVE_Y = BoxDropIn::MOVE_Y;
  static constexpr auto MOVE_ALPHA = BoxDropIn::MOVE_ALPHA;
  static constexpr auto MOVE_SCALEY = BoxDropIn::MOVE_SCALEY;
  // Frames before the box at position p (1-15) of a panel starts to drop (dalay: delay).
  static constexpr std::array<int, 21> MOVE_DALAY = {0, 2,  4, 6, 8,  10, 4,  6,  8,  10, 12,
                                                     6, 8, 10, 12, 14, 8, 10, 12, 14, 16};
  static constexpr int kSteps = BoxDropIn::kSteps;
  static constexpr double kBoxWidth = 116;
  static constexpr double kBoxHeight = 100;

 private:
  rt::MovieClip* hako_mc = nullptr;
  rt::MovieClip* kagi_mc = nullptr;
  rt::MovieClip* new_mc = nullptr;
  rt::MovieClip* clear_mc = nullptr;
  int world_ = 1;
  int stage_ = 1;
  BoxDropIn drop_;
};
