// The final unlock pop-up of the stage select: stage 7_1 behind question marks, its box with three
// padlocks and the three key kinds, an unlock button and a close button. The unlock always
// reports (close_flg 1): the screen checks the keys.
//
// Art ("TKaihoPop", 39 frames): as KaihoPop, with syurui_mc_1 to _3 (each with kagi_mc) in place
// of syurui_mc and a HakoMC31 as hako_mc.
#pragma once

#include <array>

#include "framework/BasePop.h"

class HakoMC31;

class TKaihoPop : public BasePop {
 public:
  TKaihoPop();

  void _open();
  void _remove() override;

  int close_flg = 0;

  static constexpr int kInputFrame = 33;
  static constexpr int kLastFrame = 39;

 private:
  void _kaiho_btn();
  void _close_btn();
  bool onInputFrame() const { return stat == 1 && currentFrame() == kInputFrame; }

  rt::MovieClip *s3 = nullptr, *s5 = nullptr, *s6 = nullptr;
  std::array<rt::MovieClip*, 3> syurui_mc{};
  HakoMC31* hako_mc = nullptr;
};
