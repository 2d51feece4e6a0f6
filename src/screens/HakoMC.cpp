/*
 * Shows one stage box: a picture with a lock, "new" or "clear" mark chosen by _init(), and a
 * drop-in handed on to BoxDropIn. _start() must come before _loop() has any effect, and _reset()
 * hides the box again.
 */
#include "screens/HakoMC.h"

#include "framework/BasePop.h"
#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/Tutility.h"
#include "screens/SelectArt.h"

using selectart::Anchor;

HakoMC::HakoMC() : rt::MovieClip("HakoMC") {
  hako_mc = selectart::clipOf(this, "hako_mc");
  kagi_mc = selectart::clipOf(this, "kagi_mc");
  new_mc = selectart::clipOf(this, "new_mc");
  clear_mc = selectart::clipOf(this, "clear_mc");
  if (hako_mc) {
    // A first picture for the box until _init() chooses the one for its stage.
    auto* bmp = selectart::pictures();
    selectart::showPictureOnPad(*hako_mc, bmp ? bmp->getHako(1, 1, 1) : nullptr, Anchor::BottomCentre, kBoxWidth,
                                kBoxHeight);
  }
  for (rt::MovieClip* part : {kagi_mc, new_mc, clear_mc}) {
    if (part) Tutility::toEnabled(*part, false);
  }
}

void HakoMC::_init(int world, int stage, int state) {
  // Only the first call records the height, so another _init() in the middle of a drop does not
  // shift the rest position.
  drop_.keepRest(*this);
  world_ = world;
  stage_ = stage;
  // All marks are hidden first, so a box used again shows none from its earlier state; states
  // other than 100, 0 and 3 show no mark.
  selectart::setShown(kagi_mc, false);
  selectart::setShown(new_mc, false);
  selectart::setShown(clear_mc, false);
  if (clear_mc) clear_mc->gotoAndStop(2);

  Main* main = Main::getInstance();
  BitmapDataMaster* bmp = selectart::pictures();
  if (state == 100) {
    selectart::setShown(kagi_mc, true);
    if (kagi_mc) {
      const int kind = main ? selectart::stageColumn(*main, world, stage, 5) : 0;
      BasePop::holdPicture(*kagi_mc, bmp ? bmp->getZyoMae(kind) : nullptr);
    }
  } else if (state == 0) {
    selectart::setShown(new_mc, true);
  } else if (state == 3) {
    selectart::setShown(clear_mc, true);
    if (clear_mc) clear_mc->gotoAndStop(clear_mc->totalFrames());
  }
  if (hako_mc) {
    // State 100 picks variant 1 and every other state variant 2: _init(2, 3, 100) asks for
    // getHako(2, 3, 1).
    selectart::showPictureOnPad(*hako_mc, bmp ? bmp->getHako(world, stage, state == 100 ? 1 : 2) : nullptr,
                                Anchor::BottomCentre, kBoxWidth, kBoxHeight);
  }
}

void HakoMC::_start() { drop_.start(*this); }

void HakoMC::_reset() { drop_.reset(*this); }

void HakoMC::_loop() { drop_.loop(*this); }

void HakoMC::_remove() {
  if (hako_mc) hako_mc->removeChildren();
  if (kagi_mc) kagi_mc->removeChildren();
}
