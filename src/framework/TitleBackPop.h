// The confirm dialog of the title, ending, stage-select and puzzle scenes. Mode 1 asks whether to
// quit the app and quits at once on yes; mode 2 asks whether to go back to the title and reports
// the answer to its owner through close_flg.
//
// Its art ("TitleBackPop") has 34 frames: the opening run 2-27, the resting input frame 28 (the
// only frame on which taps count), the closing run 29-33 and the last frame 34, which hides it.
// Children: s3 the question panel (frame 1: quit?, frame 2: back to the title?), s5 and s6 the
// yes and no buttons, tapped through their inner _btn, and _haikei, the dim backdrop, which plays
// the same runs (haikei: background).
#pragma once

#include "framework/ConfirmPop.h"

class TitleBackPop : public ConfirmPop {
 public:
  explicit TitleBackPop(int mode);

  // Plays "SE_HIRAKU", opens (stat 1), shows the dialog and plays it and the backdrop from
  // frame 2; close_flg back to 0.
  void _open();
  // No: on the input frame of an open dialog, "SE_TOZIRU", close_flg 3 and the closing run.
  // Owners call it too (the back key); anywhere else it does nothing.
  void _no_btn();

  // The result: 0 none, 1 yes in mode 2, 2 yes in mode 1 (just before the app quits), 3 no.
  int close_flg = 0;

  static constexpr int kInputFrame = 28;
  static constexpr int kLastFrame = 34;

 private:
  void onYes() override { _yes_btn(); }
  void onNo() override { _no_btn(); }
  void _yes_btn();

  int my_flg;  // the mode
};
