// The reset dialog of the puzzle: asks whether to empty the assembly and start the stage again.
// Its art ("ResetPop", 26 frames): the opening run from frame 2 (the panel _dialog with the stage
// box and the message; the yes and no buttons s5 and s6 show on 16), the input frame 21 where it
// rests and the only frame on which taps count, the closing run from 22, and frame 26, which hides
// it. _haikei, the dim backdrop that takes the pointer, runs in step with it.
//
// How the scene drives it: build it at the first tap on the reset button, bring it to the top and
// _open it; while _is_stat() is 1 the scene takes no other input. Each frame the scene reads
// close_flg: 1 is yes (set it back to 0, empty the assembly and the undo stack, save, and leave
// for the same stage with the backdrop wipe: one snapshot with _haikei hidden, one with it shown;
// the dialog stays on its input frame until the wipe covers it). No leaves close_flg at 0 and the
// dialog closes itself. _remove in the scene's _delete.
#pragma once

#include <memory>

#include "framework/ConfirmPop.h"

class ResetPop : public ConfirmPop {
 public:
  ResetPop(int world, int stage);

  // "SE_HIRAKU", open (stat 1), shown, run from frame 2 with its backdrop; x back to 0.
  void _open();
  // No (also the tap on s6): on the input frame of an open dialog, "SE_TOZIRU", close_flg 0 and
  // the closing run; anywhere else nothing.
  void _close_btn();
  void _remove() override;

  // The result: 1 yes, 0 none or no. Set only by the buttons.
  int close_flg = 0;

  static constexpr int kInputFrame = 21;
  static constexpr int kLastFrame = 26;

 private:
  void onYes() override { _yes_btn(); }
  void onNo() override { _close_btn(); }
  void _yes_btn();

  std::shared_ptr<rt::MovieClip> _dialog;
};
