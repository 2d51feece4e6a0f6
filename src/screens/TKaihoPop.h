// The final unlock pop-up of the stage select: stage 7_1 behind question marks, its box with three
// padlocks and the three key kinds, an unlock button and a close button. The unlock always
// reports (close_flg 1): the screen checks the keys.
//
// Art ("TKaihoPop", 39 frames): as KaihoPop, with syurui_mc_1 to _3 (each with kagi_mc) in place
// of syurui_mc and a HakoMC31 as hako_mc.
#pragma once

#include "screens/UnlockPop.h"

class HakoMC31;

class TKaihoPop : public UnlockPop {
 public:
  TKaihoPop();

  void _open();
  void _remove() override;

 private:
  void _kaiho_btn() override { accept(); }

  HakoMC31* hako_mc = nullptr;
};
