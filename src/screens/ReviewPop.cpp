/*
 * Drives the rating pop-up as a small timeline: frame scripts switch from the intro clip to the
 * question and stop for input, an answer starts the follow-up run, and OK plays the close run,
 * whose last script hides and parks the pop-up.
 */
#include "screens/ReviewPop.h"

#include "framework/Main.h"
#include "screens/SelectArt.h"
#include "services/SysUtil.h"

using selectart::setShown;

ReviewPop::ReviewPop() : BasePop("ReviewPop") {
  _anim = selectart::clipOf(this, "_anim");
  _anim2 = selectart::clipOf(this, "_anim2");
  stat = 1;
  if (_anim) _anim->gotoAndStop(1);
  rt::MovieClip* answers = selectart::clipOf(_anim, "one_a");
  onTapAt(selectart::clipOf(answers, "btn_review"), [this] { _review_btn(); });
  onTapAt(selectart::clipOf(answers, "btn_sinai"), [this] { _sinai_btn(); });
  onTapAt(selectart::clipOf(_anim, "btn_ok"), [this] { _ok_btn(); });

  addFrameScript(1, [this] {
    setShown(_anim, false);
    setShown(_anim2, true);
  });
  addFrameScript(12, [] { playEffect("SE_OKU1"); });
  addFrameScript(kInputFrame, [this] {
    stop();
    setShown(_anim, true);
    setShown(_anim2, false);
  });
  addFrameScript(kLastFrame, [this] {
    stop();
    setVisible(false);
    setX(3000);
  });
  gotoAndPlay(1);
}

void ReviewPop::answer(bool review) {
  // Answers count only while the timeline rests on the input frame, so none is taken during the
  // intro or the close run.
  if (currentFrame() != kInputFrame) return;
  playEffect("SE_BUTTON");
  if (_anim) {
    _anim->gotoAndPlay(2);
    setShown(_anim->getChildByName("two_a"), !review);
    setShown(_anim->getChildByName("two_b"), review);
  }
  if (main && main->so) main->so->data->set("reviewFlg", 1);
  if (review) SysUtil::openReview();
}

void ReviewPop::_review_btn() { answer(true); }

void ReviewPop::_sinai_btn() { answer(false); }

void ReviewPop::_ok_btn() {
  // The question clip must also have reached its last frame, towards which answer starts it; until
  // then OK does nothing.
  if (currentFrame() != kInputFrame || !_anim || _anim->currentFrame() != _anim->totalFrames()) return;
  playEffect("SE_BUTTON");
  gotoAndPlay(21);
  stat = 0;
}

void ReviewPop::_remove() { BasePop::_remove(); }
