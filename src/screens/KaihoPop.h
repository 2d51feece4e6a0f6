// The unlock pop-up of the stage select (kaiho: unlock): a locked stage of worlds 1-6 with its box,
// its padlock and the key kind that unlocks it, an unlock button and a close button. Its result:
// close_flg 1 with my_world, my_stage and siyo_key after an accepted unlock. With no key of the
// kind the unlock button is dimmed and refuses with "SE_OSENAI".
//
// Art ("KaihoPop", 39 frames): s3 (no_mc.no_txt, name_txt), s5 and s6 (unlock and close, through
// their _btn), syurui_mc.kagi_mc (the key picture), hako_mc (a HakoMC), and a full-screen tap
// blocker under the panel.
#pragma once

#include "screens/UnlockPop.h"

class HakoMC;

class KaihoPop : public UnlockPop {
 public:
  KaihoPop();

  // Opens for the stage, the key kind that unlocks it and the keys of that kind held.
  void _open(int world, int stage, int kind, int keysHeld);
  void _remove() override;

  int my_world = 0;
  int my_stage = 0;
  int siyo_key = 0;  // siyo: use; the key kind spent

  static constexpr double kDimmed = -0.3;

 private:
  void _kaiho_btn() override;

  rt::MovieClip* syurui_mc = nullptr;  // syurui: kind
  rt::MovieClip* unlockButton_ = nullptr;  // s5._btn
  HakoMC* hako_mc = nullptr;
  int keysHeld_ = 0;
};
