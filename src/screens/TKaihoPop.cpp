/*
 * Fills the unlock pop-up of stage 7_1. The key pictures are placed once, on construction, while
 * each opening rewrites the texts and sets up the box again; removal empties the box and the key
 * holders before the base class cleans up.
 */
#include "screens/TKaihoPop.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "screens/HakoMC31.h"
#include "screens/SelectArt.h"

TKaihoPop::TKaihoPop() : UnlockPop("TKaihoPop", {"syurui_mc_1", "syurui_mc_2", "syurui_mc_3"}) {
  hako_mc = child<HakoMC31>("hako_mc");
  BitmapDataMaster* bmp = main ? main->bitmapDataMaster.get() : nullptr;
  for (std::size_t i = 0; i < keyPanels_.size(); ++i) {
    // Key kinds count from 1, so panel 0 takes kind 1.
    const int kind = static_cast<int>(i) + 1;
    if (auto* key = selectart::clipOf(keyPanels_[i], "kagi_mc")) {
      BasePop::holdPicture(*key, bmp ? bmp->getKagi(kind) : nullptr);
    }
  }
}

void TKaihoPop::_open() {
  openRun();
  setText(selectart::clipOf(s3, "no_mc"), "no_txt", "No.???");
  setText(s3, "name_txt", "???");
  if (hako_mc) hako_mc->_init(7, 1, 100, 1);
}

void TKaihoPop::_remove() {
  if (hako_mc) hako_mc->_remove();
  for (auto* panel : keyPanels_) {
    if (auto* key = selectart::clipOf(panel, "kagi_mc")) key->removeChildren();
  }
  BasePop::_remove();
}
