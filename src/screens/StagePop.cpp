/*
 * Fills the panel for one stage, then lets the timeline run the pop-up: frame scripts show and
 * hide the parts, and taps count only while the run rests on the input frame. Start leaves the
 * clip resting there with stat 0 and close_flg 1 for the owner to read, while close plays the run
 * out and hides it.
 */
#include "screens/StagePop.h"

#include <string>

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/Tutility.h"
#include "runtime/core/Value.h"
#include "screens/SelectArt.h"

using selectart::setShown;

StagePop::StagePop() : BasePop("StagePop") {
  s3 = selectart::clipOf(this, "s3");
  s5 = selectart::clipOf(this, "s5");
  s6 = selectart::clipOf(this, "s6");
  _haikei = selectart::clipOf(this, "_haikei");
  hatena = selectart::clipOf(this, "hatena");
  picture_ = selectart::clipOf(hatena, "_anim");
  backdrop_ = selectart::clipOf(s3, "_haikei");

  onTap(s5, [this] { _start_btn(); });
  onTap(s6, [this] { _close_btn(); });
  if (s3) Tutility::toEnabled(*s3, false);
  if (picture_) BasePop::holdPicture(*picture_, nullptr);
  if (backdrop_) BasePop::holdPicture(*backdrop_, nullptr);

  // Every opening enters at frame 2, so this script also clears away the panel and buttons left
  // showing by an earlier stage.
  addFrameScript(2, [this] {
    setShown(s3, false);
    setShown(s5, false);
    setShown(s6, false);
  });
  addFrameScript(3, [this] {
    setShown(s3, false);
    if (hatena) hatena->gotoAndPlay(2);
  });
  addFrameScript(9, [this] {
    setShown(s3, true);
    setShown(hatena, true);
  });
  addFrameScript(43, [this] {
    setShown(s5, true);
    setShown(s6, true);
  });
  // The buttons appear at frame 43, but onInputFrame() refuses their taps until the run has come
  // to rest here.
  addFrameScript(kInputFrame, [this] { stop(); });
  addFrameScript(49, [this] {
    setShown(s5, false);
    setShown(s6, false);
    setShown(hatena, false);
    if (hatena) hatena->stop();
  });
  addFrameScript(kLastFrame, [this] {
    stop();
    setVisible(false);
  });
}

void StagePop::_open(int world, int stage, int state) {
  if (stage == select_stage) return;
  select_stage = stage;
  playEffect("SE_HIRAKU");
  if (main == nullptr) return;

  setText(selectart::clipOf(s3, "no_mc"), "no_txt", selectart::numberText(world, stage));
  setText(s3, "name_txt", selectart::stageText(*main, world, stage, 1));
  BitmapDataMaster* bmp = main->bitmapDataMaster.get();
  if (backdrop_ && bmp) {
    BasePop::holdPicture(*backdrop_, bmp->getHaikeiBmp(selectart::stageColumn(*main, world, stage, 11)));
  }
  const std::string parts = std::to_string(selectart::stageColumn(*main, world, stage, 4));
  if (state == 3) {
    setText(s3, "nokori_txt", "0/" + parts);
    if (picture_ && bmp) BasePop::holdPicture(*picture_, bmp->getHirakuAnimBmp(world, stage, 3));
  } else {
    // Slot 0 of the stage's back_data entry is the count placed: 5 placed of 12 parts reads
    // "5/12".
    const rt::Value placed = main->so ? main->so->data->get("back_data")[world][stage][0] : rt::Value();
    setText(s3, "nokori_txt", std::to_string(placed.toInt()) + "/" + parts);
    if (picture_ && bmp) {
      // The unfinished object, at 1.5 times its size with its top-left corner at (-170, -130).
      BasePop::holdPicture(*picture_, bmp->getHirakuAnimBmp(world, stage, 2));
      if (auto* pic = picture_->getChildAt(0)) {
        pic->setScaleX(1.5);
        pic->setScaleY(1.5);
        pic->setX(-170);
        pic->setY(-130);
      }
    }
  }
  // stat is still 1 when another stage is opened over an open pop-up, so the backdrop stays as it
  // is and only the panel runs again.
  if (stat == 0 && _haikei) _haikei->gotoAndPlay(2);
  stat = 1;
  setVisible(true);
  gotoAndPlay(2);
}

void StagePop::_start_btn() {
  if (!onInputFrame()) return;
  playEffect("SE_BUTTON");
  stat = 0;
  close_flg = 1;
}

void StagePop::_close_btn() {
  if (!onInputFrame()) return;
  playEffect("SE_TOZIRU");
  stat = 0;
  close_flg = 0;
  gotoAndPlay(49);
  if (_haikei) _haikei->gotoAndPlay(49);
  // _open() ignores a stage equal to select_stage, so without this the stage just closed could not
  // be opened again.
  select_stage = 0;
}

void StagePop::_remove() {
  if (picture_) picture_->removeChildren();
  if (backdrop_) backdrop_->removeChildren();
  BasePop::_remove();
}
