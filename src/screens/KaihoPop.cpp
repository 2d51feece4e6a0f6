#include "screens/KaihoPop.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "screens/HakoMC.h"
#include "screens/SelectArt.h"

using selectart::setShown;

KaihoPop::KaihoPop() : BasePop((selectart::bindClasses(), "KaihoPop")) {
  s3 = selectart::clipOf(this, "s3");
  s5 = selectart::clipOf(this, "s5");
  s6 = selectart::clipOf(this, "s6");
  syurui_mc = selectart::clipOf(this, "syurui_mc");
  hako_mc = child<HakoMC>("hako_mc");
  unlockButton_ = selectart::clipOf(s5, "_btn");

  selectart::onTap(main, unlockButton_, this, [this] { _kaiho_btn(); });
  selectart::onTap(main, selectart::clipOf(s6, "_btn"), this, [this] { _close_btn(); });
  if (auto* key = selectart::clipOf(syurui_mc, "kagi_mc")) selectart::showPicture(*key, nullptr);

  addFrameScript(2, [this] {
    setShown(hako_mc, true);
    setShown(syurui_mc, true);
    setShown(s3, false);
    setShown(s5, false);
    setShown(s6, false);
  });
  addFrameScript(9, [this] { setShown(s3, true); });
  addFrameScript(29, [this] {
    setShown(s5, true);
    setShown(s6, true);
  });
  addFrameScript(kInputFrame, [this] { stop(); });
  addFrameScript(34, [this] {
    setShown(hako_mc, false);
    setShown(syurui_mc, false);
    setShown(s5, false);
    setShown(s6, false);
  });
  addFrameScript(kLastFrame, [this] {
    stop();
    setVisible(false);
  });
}

void KaihoPop::_open(int world, int stage, int kind, int keysHeld) {
  selectart::playEffect("SE_HIRAKU");
  stat = 1;
  setVisible(true);
  gotoAndPlay(2);
  my_world = world;
  my_stage = stage;
  keysHeld_ = keysHeld;
  if (main == nullptr) return;
  selectart::setText(s3, "no_mc.no_txt", selectart::numberText(world, stage));
  selectart::setText(s3, "name_txt", selectart::stageText(*main, world, stage, 1));
  if (hako_mc) hako_mc->_init(world, stage, 100);
  siyo_key = kind;
  if (auto* key = selectart::clipOf(syurui_mc, "kagi_mc")) {
    selectart::showPicture(*key, main->bitmapDataMaster ? main->bitmapDataMaster->getKagi(kind) : nullptr);
  }
  if (main->myClickManager && unlockButton_) {
    const double lightness = keysHeld <= 0 ? kDimmed : 0;
    main->myClickManager->setDefaultMeido(unlockButton_, lightness);
    main->myClickManager->setDownMeido(unlockButton_, lightness);
  }
}

void KaihoPop::_kaiho_btn() {
  if (!onInputFrame()) return;
  if (keysHeld_ <= 0) {
    selectart::playEffect("SE_OSENAI");
    return;
  }
  selectart::playEffect("SE_BUTTON");
  close_flg = 1;
  stat = 0;
  gotoAndPlay(34);
}

void KaihoPop::_close_btn() {
  if (!onInputFrame()) return;
  selectart::playEffect("SE_TOZIRU");
  stat = 0;
  gotoAndPlay(34);
}

void KaihoPop::_remove() {
  if (hako_mc) hako_mc->_remove();
  if (auto* key = selectart::clipOf(syurui_mc, "kagi_mc")) key->removeChildren();
  BasePop::_remove();
}
