// The final box of stage 7_1: three padlocks, one of each key kind; hidden (only its other content,
// such as the count text kansei_do, shows) until all 30 stages of worlds 1-6 are cleared, and then
// revealed with a rise of the box and its padlocks. It drops in as the stage boxes do.
//
// Art: hako_mc (holder of the box picture, anchored at its centre; taps go here), kagi_mc_1 to _3
// (padlock holders), kansei_do (text), new_mc, clear_mc (as in HakoMC).
#pragma once

#include <array>

#include "runtime/display/MovieClip.h"
#include "screens/BoxDropIn.h"

class HakoMC31 : public rt::MovieClip {
 public:
  HakoMC31();

  // Shows 7_1 in the state; revealed is 1 once the final box has been revealed (world and stage
  // are not used).
  void _init(int world, int stage, int state, int revealed);
  void _start();
  void _reset();
  // One step of the reveal while it runs (or has run and not been taken back), else of the drop-in.
  void _loop();
  int _is_stat() const { return drop_.stat(); }
  // Starts the reveal: the whole box shown, the picture and the padlocks at opacity 0.
  void _anim_start();
  void _remove();

  // Reveal state: 0 idle, 1 running, 2 done (the screen sets it back to 0).
  int hako_stat = 0;

  static constexpr double kBoxWidth = 260;
  static constexpr double kBoxHeight = 230;

 private:
  rt::MovieClip* hako_mc = nullptr;
  std::array<rt::MovieClip*, 3> kagi_mc{};
  rt::MovieClip* new_mc = nullptr;
  rt::MovieClip* clear_mc = nullptr;
  BoxDropIn drop_;
  int revealStep_ = 0;
  // Resting heights of the picture holder and the padlocks inside the box.
  double hakoRestY_ = 0;
  std::array<double, 3> kagiRestY_{};
};
