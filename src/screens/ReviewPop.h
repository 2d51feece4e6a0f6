// The rating pop-up of the stage select: asks the player to rate the game, with a review answer
// (opens the review page) and a decline answer, then a follow-up message and an OK button. It opens
// itself when made and reports nothing; an answer writes reviewFlg 1 into the save map (no flush).
//
// Art ("ReviewPop", 27 frames): _anim2 (the intro, frames 1-19) and _anim (the question clip: frame
// 1 the question with one_a.btn_review and one_a.btn_sinai, a run from 2 to its last frame with the
// follow-ups two_a (declined) and two_b (reviewed) and btn_ok). Input frame 20; the close run 21-27
// ends hidden and parked at x 3000.
#pragma once

#include "framework/BasePop.h"

class ReviewPop : public BasePop {
 public:
  ReviewPop();

  void _remove() override;

  static constexpr int kInputFrame = 20;
  static constexpr int kLastFrame = 27;

 private:
  void _review_btn();
  void _sinai_btn();  // sinai: do not (decline)
  void _ok_btn();
  void answer(bool review);

  rt::MovieClip *_anim = nullptr, *_anim2 = nullptr;
};
