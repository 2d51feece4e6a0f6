/*
 * Runs the final box through two animations on the same step tables: the drop-in, which drop_
 * applies to the clip as a whole, and the reveal, which moves the box picture and the padlocks
 * inside it. _init picks what the state shows, _anim_start arms the reveal, and _loop advances one
 * of the two, the reveal taking precedence. The resting heights read in the constructor are the
 * base of each reveal step, so they are taken before a reveal moves the parts.
 */
#include "screens/HakoMC31.h"

#include <string>

#include "framework/BasePop.h"
#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/Tutility.h"
#include "screens/HakoMC.h"
#include "screens/SelectArt.h"

using selectart::Anchor;

HakoMC31::HakoMC31() : rt::MovieClip("HakoMC31") {
  hako_mc = selectart::clipOf(this, "hako_mc");
  for (int i = 0; i < 3; ++i) kagi_mc[i] = selectart::clipOf(this, "kagi_mc_" + std::to_string(i + 1));
  new_mc = selectart::clipOf(this, "new_mc");
  clear_mc = selectart::clipOf(this, "clear_mc");
  if (hako_mc) {
    hakoRestY_ = hako_mc->y();
    auto* bmp = selectart::pictures();
    selectart::showPictureOnPad(*hako_mc, bmp ? bmp->getHako(7, 1, 1) : nullptr, Anchor::Centre, kBoxWidth, kBoxHeight);
  }
  for (int i = 0; i < 3; ++i) {
    if (!kagi_mc[i]) continue;
    kagiRestY_[i] = kagi_mc[i]->y();
    Tutility::toEnabled(*kagi_mc[i], false);
  }
  for (rt::MovieClip* part : {new_mc, clear_mc}) {
    if (part) Tutility::toEnabled(*part, false);
  }
}

void HakoMC31::_init(int /*world*/, int /*stage*/, int state, int revealed) {
  drop_.keepRest(*this);
  for (auto* k : kagi_mc) selectart::setShown(k, false);
  selectart::setShown(new_mc, false);
  selectart::setShown(clear_mc, false);

  BitmapDataMaster* bmp = selectart::pictures();
  if (state == 100) {
    for (int i = 0; i < 3; ++i) {
      selectart::setShown(kagi_mc[i], true);
      if (kagi_mc[i]) BasePop::holdPicture(*kagi_mc[i], bmp ? bmp->getZyoMae(i + 1) : nullptr);
    }
  } else if (state == 0) {
    selectart::setShown(new_mc, true);
  } else if (state == 3) {
    selectart::setShown(clear_mc, true);
    if (clear_mc) clear_mc->gotoAndStop(clear_mc->totalFrames());
  }
  // Undoes the padlocks shown above but leaves their pictures in place. The box picture is not set
  // here, so the reveal fades in whatever hako_mc already holds, at first the one from the
  // constructor.
  if (state == 100 && revealed != 1) {
    selectart::setShown(hako_mc, false);
    for (auto* k : kagi_mc) selectart::setShown(k, false);
  } else if (hako_mc) {
    hako_mc->setVisible(true);
    selectart::showPictureOnPad(*hako_mc, bmp ? bmp->getHako(7, 1, state == 100 ? 1 : 2) : nullptr, Anchor::Centre,
                                kBoxWidth, kBoxHeight);
  }
}

void HakoMC31::_start() { drop_.start(*this); }

void HakoMC31::_reset() { drop_.reset(*this); }

// The step starts at 1 and _loop counts up before it reads the tables, so the first entry applied
// is number 2.
void HakoMC31::_anim_start() {
  hako_stat = 1;
  revealStep_ = 1;
  setVisible(true);
  setAlpha(1);
  if (hako_mc) {
    hako_mc->setVisible(true);
    hako_mc->setAlpha(0);
  }
  for (auto* k : kagi_mc) {
    if (!k) continue;
    k->setVisible(true);
    k->setAlpha(0);
  }
}

// At hako_stat 2 nothing moves any more, yet the early return still holds the drop-in back until
// the state is set to 0.
void HakoMC31::_loop() {
  if (hako_stat > 0) {
    if (revealStep_ < HakoMC::kSteps) {
      ++revealStep_;
      if (hako_mc) {
        // Offsets are added to the resting height, not to the current one, so steps do not
        // accumulate.
        hako_mc->setY(hakoRestY_ + HakoMC::MOVE_Y[revealStep_]);
        hako_mc->setAlpha(HakoMC::MOVE_ALPHA[revealStep_]);
        hako_mc->setScaleY(HakoMC::MOVE_SCALEY[revealStep_]);
      }
      // The padlocks share the rise and the fade but not the vertical scaling.
      for (int i = 0; i < 3; ++i) {
        if (!kagi_mc[i]) continue;
        kagi_mc[i]->setY(kagiRestY_[i] + HakoMC::MOVE_Y[revealStep_]);
        kagi_mc[i]->setAlpha(HakoMC::MOVE_ALPHA[revealStep_]);
      }
    }
    if (revealStep_ >= HakoMC::kSteps) hako_stat = 2;
    return;
  }
  drop_.loop(*this);
}

void HakoMC31::_remove() {
  if (hako_mc) hako_mc->removeChildren();
  for (auto* k : kagi_mc) {
    if (k) k->removeChildren();
  }
}
