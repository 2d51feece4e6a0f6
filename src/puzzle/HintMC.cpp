/*
 * Drives a blinking picture held in one child sprite: opening picks the picture for a place and
 * restarts the blink, each frame step counts towards the next flip, and closing ends it. Opening
 * sets no position, so the caller must bring the ghost back from its parking spot.
 */
#include "puzzle/HintMC.h"

#include "framework/BasePop.h"
#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "runtime/core/NumberText.h"
#include "savedata/Tables.h"

namespace {

constexpr int kReuseColumn = 18;

}  // namespace

HintMC::HintMC(int world, int stage) : world_(world), stage_(stage) {
  Main* main = Main::getInstance();
  fps = main ? main->fps : 24;
  setMouseEnabled(false);
  setMouseChildren(false);
  holder_ = std::make_shared<rt::Sprite>();
  addChild(holder_);
  showPart(1);
  setVisible(false);
}

void HintMC::showPart(int part) {
  Main* main = Main::getInstance();
  BasePop::holdPicture(*holder_, main && main->bitmapDataMaster
                                     ? main->bitmapDataMaster->getGrayParts(world_, stage_, part)
                                     : nullptr);
}

void HintMC::_open(int place) {
  stat = 1;
  setVisible(true);
  setAlpha(kAlpha);
  cnt = 0;
  select_parts = place;
  int part = place;
  Main* main = Main::getInstance();
  if (main && main->_tables) {
    // A positive number in this column replaces the part number used for the picture; select_parts
    // still keeps the place, which _close compares.
    const int reuse = rt::toInt32(rt::textToNumber(main->_tables->getRuleData(world_, stage_, place, kReuseColumn)));
    if (reuse > 0) part = reuse;
  }
  showPart(part);
}

void HintMC::_loop() {
  if (stat != 1) return;
  // At 24 fps, visibility flips on every 24th call.
  if (++cnt >= fps) {
    cnt = 0;
    setVisible(!visible());
  }
}

void HintMC::_close(int place) {
  if (stat != 1 || place != select_parts) return;
  stat = 0;
  setVisible(false);
  setAlpha(1);
  setX(kParkX);
  setY(kParkY);
}

void HintMC::_remove() {
  if (holder_) holder_->removeChildren();
  removeChildren();
  holder_.reset();
}
