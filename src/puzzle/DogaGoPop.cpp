/*
 * Shows the grey hint picture and lets a tap dismiss it. _open sets stat to 1, works out which
 * part's picture to show and hands it to showPart, which fills the holder. _next_btn clears stat
 * and plays the art on from frame 2 to the last frame, whose script hides the clip.
 */
#include "puzzle/DogaGoPop.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "runtime/core/NumberText.h"
#include "savedata/Tables.h"

namespace {

// Part table column 18: the part whose picture this part shows (0: its own).
constexpr int kReuseColumn = 18;

}  // namespace

DogaGoPop::DogaGoPop() : BasePop("DogaGoPop") {
  _dialog = childClip(*this, "_dialog");
  s5 = childClip(*this, "s5");

  addFrameScript(1, [this] { stop(); });
  addFrameScript(2, [this] { show(s5.get(), false); });
  addFrameScript(kLastFrame, [this] {
    stop();
    setVisible(false);
    setX(0);
  });
  onTap(s5.get(), [this] { _next_btn(); });
  showPart(1, 1, 1);  // a placeholder until the first hint
}

void DogaGoPop::_open(int world, int stage, int place) {
  stat = 1;
  setX(0);
  setVisible(true);
  show(s5.get(), true);
  gotoAndStop(1);
  runClips(_dialog.get(), {"goko_mc", "icon_mc"}, true);
  int part = place;
  if (main && main->_tables) {
    // A column value above 0 replaces the place as the picture number: for place 5 a value of 3
    // shows the picture of part 3, while 0 leaves 5.
    const int reuse = rt::toInt32(rt::textToNumber(main->_tables->getRuleData(world, stage, place, kReuseColumn)));
    if (reuse > 0) part = reuse;
  }
  showPart(world, stage, part);
}

void DogaGoPop::_next_btn() {
  if (stat == 0) return;
  playEffect("SE_BUTTON");
  // Cleared before the closing run, so a second tap during it ends at the check above.
  stat = 0;
  runClips(_dialog.get(), {"goko_mc", "icon_mc"}, false);
  gotoAndPlay(2);
}

void DogaGoPop::showPart(int world, int stage, int part) {
  auto* holder = _dialog ? _dialog->child<rt::DisplayObjectContainer>("hint_mc") : nullptr;
  if (holder == nullptr) return;
  holdPicture(*holder, main && main->bitmapDataMaster ? main->bitmapDataMaster->getGrayParts(world, stage, part) : nullptr);
}

void DogaGoPop::_remove() {
  BasePop::_remove();
  stop();
  if (auto* holder = _dialog ? _dialog->child<rt::DisplayObjectContainer>("hint_mc") : nullptr) holder->removeChildren();
}
