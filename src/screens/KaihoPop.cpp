/*
 * Fills the unlock pop-up for one stage and lets the unlock through only when a key is held. _open
 * stores the request and the key count and dresses the panel; _kaiho_btn later decides from that
 * stored count, so a change in the keys while the pop-up is open is not noticed.
 */
#include "screens/KaihoPop.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "screens/HakoMC.h"
#include "screens/SelectArt.h"

KaihoPop::KaihoPop() : UnlockPop("KaihoPop", {"syurui_mc"}) {
  syurui_mc = keyPanels_[0];
  hako_mc = child<HakoMC>("hako_mc");
  unlockButton_ = selectart::clipOf(s5, "_btn");
  if (auto* key = selectart::clipOf(syurui_mc, "kagi_mc")) BasePop::holdPicture(*key, nullptr);
}

void KaihoPop::_open(int world, int stage, int kind, int keysHeld) {
  openRun();
  my_world = world;
  my_stage = stage;
  keysHeld_ = keysHeld;
  if (main == nullptr) return;
  setText(selectart::clipOf(s3, "no_mc"), "no_txt", selectart::numberText(world, stage));
  setText(s3, "name_txt", selectart::stageText(*main, world, stage, 1));
  if (hako_mc) hako_mc->_init(world, stage, 100);
  siyo_key = kind;
  if (auto* key = selectart::clipOf(syurui_mc, "kagi_mc")) {
    BasePop::holdPicture(*key, main->bitmapDataMaster ? main->bitmapDataMaster->getKagi(kind) : nullptr);
  }
  if (main->myClickManager && unlockButton_) {
    // Resting and pressed lightness get the same value, so a dimmed button does not light up under
    // a finger. The 0 undoes the dimming of an earlier opening.
    const double lightness = keysHeld <= 0 ? kDimmed : 0;
    main->myClickManager->setDefaultMeido(unlockButton_, lightness);
    main->myClickManager->setDownMeido(unlockButton_, lightness);
  }
}

void KaihoPop::_kaiho_btn() {
  if (keysHeld_ <= 0) {
    playEffect("SE_OSENAI");
    return;
  }
  accept();
}

void KaihoPop::_remove() {
  if (hako_mc) hako_mc->_remove();
  if (auto* key = selectart::clipOf(syurui_mc, "kagi_mc")) key->removeChildren();
  BasePop::_remove();
}
