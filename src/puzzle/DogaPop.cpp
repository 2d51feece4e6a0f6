/*
 * Runs the hint offer as a timeline with a small state beside it. _open starts the art at frame 2,
 * and the frame scripts reveal the buttons, rest the clip and hide it at the end. chooseMessage
 * sets the text together with doga_kyoka, which _play_btn obeys; _loop lays the cool-down text
 * over that and marks it in kakunin_flg.
 */
#include "puzzle/DogaPop.h"

#include "adverts/AdManager.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/Tutility.h"

namespace {

constexpr double kDimmed = -0.3;

}  // namespace

DogaPop::DogaPop() : BasePop("DogaPop") {
  s3 = childClip(*this, "s3");
  s5 = childClip(*this, "s5");
  s6 = childClip(*this, "s6");

  addFrameScript(2, [this] {
    show(s3.get(), false);
    show(s5.get(), false);
    show(s6.get(), false);
  });
  addFrameScript(9, [this] { show(s3.get(), true); });
  addFrameScript(29, [this] {
    show(s5.get(), true);
    show(s6.get(), true);
  });
  addFrameScript(kRestFrame, [this] { stop(); });
  addFrameScript(kClosingFrame, [this] {
    show(s5.get(), false);
    show(s6.get(), false);
  });
  addFrameScript(kLastFrame, [this] {
    stop();
    setVisible(false);
    setX(0);
  });

  playBtn = onTap(s5.get(), [this] { _play_btn(); });
  onTap(s6.get(), [this] { _close_btn(); });
}

void DogaPop::_open(int hint, int stuck) {
  Tutility::toEnabled(*this, true);
  stat = 1;
  setX(0);
  setVisible(true);
  gotoAndPlay(2);
  runClips(s3.get(), {"sample_anim", "icon_mc"}, true);
  kakunin_flg = 0;
  is_hint = hint;
  chooseMessage(stuck);
}

void DogaPop::_loop(const std::string& remaining) {
  if (!remaining.empty()) {
    setMessage(kCoolDownText + remaining);
    // The text changes with each call, but the button is dimmed once, on the way into the
    // cool-down. The flag also makes _play_btn refuse, even when doga_kyoka is still 1 from _open.
    if (kakunin_flg == 0) {
      dimPlay(true);
      kakunin_flg = 1;
    }
    return;
  }
  if (kakunin_flg == 1) {
    chooseMessage(0);
    kakunin_flg = 0;
  }
}

void DogaPop::chooseMessage(int stuck) {
  if (stuck == 1) {
    setMessage(kStuckText);
    doga_kyoka = 0;
  } else if (is_hint == 1) {
    setMessage(kHintShownText);
    doga_kyoka = 0;
  } else if (main && main->adManager && main->adManager->isReadyRewardedAd()) {
    setMessage(kReadyText);
    doga_kyoka = 1;
  } else {
    setMessage(kNoVideoText);
    doga_kyoka = 0;
  }
  dimPlay(doga_kyoka == 0);
}

void DogaPop::_play_btn() {
  if (stat == 0) return;
  // A refused tap gives the refusal sound and leaves play_flg alone, so the scene starts no video.
  if (doga_kyoka == 0 || kakunin_flg == 1) {
    playEffect("SE_OSENAI");
    return;
  }
  play_flg = 1;
  playEffect("SE_BUTTON");
  runClips(s3.get(), {"sample_anim", "icon_mc"}, false);
}

void DogaPop::_close_btn() {
  if (stat == 0) return;
  stat = 0;
  gotoAndPlay(kClosingFrame);
  runClips(s3.get(), {"sample_anim", "icon_mc"}, false);
  playEffect("SE_BUTTON");
}

void DogaPop::setMessage(const std::string& text) { setText(s3.get(), "setumei_txt", text); }

void DogaPop::dimPlay(bool dimmed) {
  // playBtn is what onTap returned in the constructor; the shades belong to that registration, so
  // without it there is nothing to set.
  if (playBtn == nullptr || main == nullptr || !main->myClickManager) return;
  const double meido = dimmed ? kDimmed : 0;
  main->myClickManager->setDefaultMeido(playBtn, meido);
  main->myClickManager->setDownMeido(playBtn, meido);
}

void DogaPop::_remove() {
  stop();
  BasePop::_remove();
}
