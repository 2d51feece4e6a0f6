#include "puzzle/ResetPop.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"

ResetPop::ResetPop(int world, int stage) : BasePop("ResetPop") {
  _dialog = childClip(*this, "_dialog");
  s5 = childClip(*this, "s5");
  s6 = childClip(*this, "s6");
  _haikei = childClip(*this, "_haikei");

  addFrameScript(2, [this] {
    show(s5.get(), false);
    show(s6.get(), false);
  });
  addFrameScript(16, [this] {
    show(s5.get(), true);
    show(s6.get(), true);
  });
  addFrameScript(kInputFrame, [this] { stop(); });
  addFrameScript(22, [this] {
    show(s5.get(), false);
    show(s6.get(), false);
  });
  addFrameScript(kLastFrame, [this] {
    stop();
    setVisible(false);
    setX(0);
  });

  onTap(s5.get(), [this] { _yes_btn(); });
  onTap(s6.get(), [this] { _close_btn(); });

  if (auto* holder = _dialog ? _dialog->child<rt::DisplayObjectContainer>("hako_mc") : nullptr) {
    // The unlocked box of the stage select, standing on the holder.
    holdPicture(*holder, main && main->bitmapDataMaster ? main->bitmapDataMaster->getHako(world, stage, 2) : nullptr, 1);
  }
}

void ResetPop::_open() {
  playEffect("SE_HIRAKU");
  stat = 1;
  setVisible(true);
  gotoAndPlay(2);
  if (_haikei) _haikei->gotoAndPlay(2);
  if (auto icon = _dialog ? childClip(*_dialog, "icon_mc") : nullptr) icon->gotoAndPlay(1);
  setX(0);
}

void ResetPop::_yes_btn() {
  if (!onInputFrame()) return;
  playEffect("SE_BUTTON");
  stat = 0;
  close_flg = 1;
  stopIcon();
}

void ResetPop::_close_btn() {
  if (!onInputFrame()) return;
  playEffect("SE_TOZIRU");
  stat = 0;
  close_flg = 0;
  gotoAndPlay(22);
  if (_haikei) _haikei->gotoAndPlay(22);
  stopIcon();
}

void ResetPop::stopIcon() {
  if (auto icon = _dialog ? childClip(*_dialog, "icon_mc") : nullptr) icon->stop();
}

void ResetPop::_remove() {
  BasePop::_remove();
  if (auto* holder = _dialog ? _dialog->child<rt::DisplayObjectContainer>("hako_mc") : nullptr) holder->removeChildren();
}
