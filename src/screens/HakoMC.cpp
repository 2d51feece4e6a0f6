#include "screens/HakoMC.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/Tutility.h"
#include "screens/SelectArt.h"

using selectart::Anchor;

namespace {

BitmapDataMaster* pictures() {
  Main* main = Main::getInstance();
  return main ? main->bitmapDataMaster.get() : nullptr;
}

}  // namespace

HakoMC::HakoMC() : rt::MovieClip("HakoMC") {
  hako_mc = selectart::clipOf(this, "hako_mc");
  kagi_mc = selectart::clipOf(this, "kagi_mc");
  new_mc = selectart::clipOf(this, "new_mc");
  clear_mc = selectart::clipOf(this, "clear_mc");
  if (hako_mc) {
    auto* bmp = pictures();
    selectart::showPictureOnPad(*hako_mc, bmp ? bmp->getHako(1, 1, 1) : nullptr, Anchor::BottomCentre, kBoxWidth,
                                kBoxHeight);
  }
  for (rt::MovieClip* part : {kagi_mc, new_mc, clear_mc}) {
    if (part) Tutility::toEnabled(*part, false);
  }
}

void HakoMC::keepRest() {
  if (restKnown_) return;
  restY_ = y();
  restKnown_ = true;
}

void HakoMC::_init(int world, int stage, int state) {
  keepRest();
  world_ = world;
  stage_ = stage;
  selectart::setShown(kagi_mc, false);
  selectart::setShown(new_mc, false);
  selectart::setShown(clear_mc, false);
  if (clear_mc) clear_mc->gotoAndStop(2);

  Main* main = Main::getInstance();
  BitmapDataMaster* bmp = pictures();
  if (state == 100) {
    selectart::setShown(kagi_mc, true);
    if (kagi_mc) {
      const int kind = main ? selectart::stageColumn(*main, world, stage, 5) : 0;
      selectart::showPicture(*kagi_mc, bmp ? bmp->getZyoMae(kind) : nullptr);
    }
  } else if (state == 0) {
    selectart::setShown(new_mc, true);
  } else if (state == 3) {
    selectart::setShown(clear_mc, true);
    if (clear_mc) clear_mc->gotoAndStop(clear_mc->totalFrames());
  }
  if (hako_mc) {
    selectart::showPictureOnPad(*hako_mc, bmp ? bmp->getHako(world, stage, state == 100 ? 1 : 2) : nullptr,
                                Anchor::BottomCentre, kBoxWidth, kBoxHeight);
  }
}

void HakoMC::_start() {
  keepRest();
  stat = 1;
  step_ = 0;
  setVisible(true);
}

void HakoMC::_reset() {
  keepRest();
  stat = 0;
  setVisible(false);
}

void HakoMC::_loop() {
  if (stat == 0) return;
  keepRest();
  if (step_ < kSteps) {
    ++step_;
    setY(restY_ + MOVE_Y[step_]);
    setAlpha(MOVE_ALPHA[step_]);
    setScaleY(MOVE_SCALEY[step_]);
  }
  if (step_ >= kSteps) stat = 2;
}

void HakoMC::_remove() {
  if (hako_mc) hako_mc->removeChildren();
  if (kagi_mc) kagi_mc->removeChildren();
}
