// The stage pop-up of the stage select: number, name, background, picture and parts placed of an
// unlocked stage, with a start button and a close button. Its result: close_flg 1 after start.
//
// Art ("StagePop", 54 frames): the open run to the input frame 48, the close run 49-54. s3 (the
// information panel: no_mc.no_txt, name_txt, nokori_txt and the picture holder _haikei), s5 and s6
// (start and close, tapped through their _btn), _haikei (the dim backdrop clip, open run from 2,
// close run from 49), hatena (the picture clip, a run from 2; its _anim holds the stage picture),
// _tyuibun (a note), and a full-screen tap blocker under the panel.
#pragma once

#include "framework/BasePop.h"

class StagePop : public BasePop {
 public:
  StagePop();

  // Opens for the stage in its state (3 cleared, else started or new). A stage of the same stage
  // number as select_stage is ignored, whatever its world.
  void _open(int world, int stage, int state);
  void _remove() override;

  int close_flg = 0;
  // Stage (1-5) of the stage last opened; 0 after the close button.
  int select_stage = 0;

  static constexpr int kInputFrame = 48;
  static constexpr int kLastFrame = 54;

 private:
  void _start_btn();
  void _close_btn();
  bool onInputFrame() const { return stat == 1 && currentFrame() == kInputFrame; }

  rt::MovieClip *s3 = nullptr, *s5 = nullptr, *s6 = nullptr, *_haikei = nullptr, *hatena = nullptr;
  rt::MovieClip* picture_ = nullptr;   // hatena._anim
  rt::MovieClip* backdrop_ = nullptr;  // s3._haikei
};
