// The leave dialog of the puzzle: asks whether to save the assembly and go back to the stage
// select. Its art ("BackPop", 34 frames): the opening run from frame 2 (the message panel s3 shows
// on 8, the yes and no buttons s5 and s6 on 23), the input frame 28 where it rests and the only
// frame on which taps count, the closing run from 29, and frame 34, which hides it. _haikei, the
// dim backdrop that takes the pointer, runs in step with it.
//
// How the scene drives it: build it at the first tap on the leave button with the stage and the
// stage state of that moment (later openings reuse it, message included), _open it with the
// counter text and bring it to the top. While _is_stat() is 1 the scene takes no other input. Each
// frame the scene reads close_flg: 1 is yes (set it back to 0, save, and leave with the backdrop
// wipe: one snapshot with _haikei hidden, one with it shown; the dialog stays on its input frame
// until the wipe covers it); 2 is no, which needs nothing (the dialog closes itself). _remove in
// the scene's _delete.
#pragma once

#include <string>

#include "framework/ConfirmPop.h"

class BackPop : public ConfirmPop {
 public:
  BackPop(int world, int stage, int clearStat);

  // "SE_HIRAKU", "パーツ数 " + the counter text, open (stat 1), shown, run from frame 2 with its
  // backdrop; x back to 0.
  void _open(const std::string& counterText);
  // No (also the tap on s6): on the input frame of an open dialog, "SE_TOZIRU", close_flg 2 and the
  // closing run; anywhere else nothing.
  void _close_btn();
  void _remove() override;

  // The result: 0 none, 1 yes, 2 no. Set only by the buttons.
  int close_flg = 0;
  // The stage state given at building (3: cleared before this visit, so nothing is saved).
  int clear_stat;

  static constexpr int kInputFrame = 28;
  static constexpr int kLastFrame = 34;

 private:
  void onYes() override { _yes_btn(); }
  void onNo() override { _close_btn(); }
  void _yes_btn();
};
