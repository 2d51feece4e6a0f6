#include "screens/TKaihoPop.h"

#include <string>

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "screens/HakoMC31.h"
#include "screens/SelectArt.h"

using selectart::setShown;

TKaihoPop::TKaihoPop() : BasePop((selectart::bindClasses(), "TKaihoPop")) {
  s3 = selectart::clipOf(this, "s3");
  s5 = selectart::clipOf(this, "s5");
  s6 = selectart::clipOf(this, "s6");
  for (int i = 0; i < 3; ++i) syurui_mc[i] = selectart::clipOf(this, "syurui_mc_" + std::to_string(i + 1));
  hako_mc = child<HakoMC31>("hako_mc");

  selectart::onTap(main, selectart::clipOf(s5, "_btn"), this, [this] { _kaiho_btn(); });
  selectart::onTap(main, selectart::clipOf(s6, "_btn"), this, [this] { _close_btn(); });
  BitmapDataMaster* bmp = main ? main->bitmapDataMaster.get() : nullptr;
  for (int i = 0; i < 3; ++i) {
    if (auto* key = selectart::clipOf(syurui_mc[i], "kagi_mc")) selectart::showPicture(*key, bmp ? bmp->getKagi(i + 1) : nullptr);
  }

  addFrameScript(2, [this] {
    setShown(hako_mc, true);
    for (auto* panel : syurui_mc) setShown(panel, true);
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
    for (auto* panel : syurui_mc) setShown(panel, false);
    setShown(s5, false);
    setShown(s6, false);
  });
  addFrameScript(kLastFrame, [this] {
    stop();
    setVisible(false);
  });
}

void TKaihoPop::_open() {
  selectart::playEffect("SE_HIRAKU");
  stat = 1;
  setVisible(true);
  gotoAndPlay(2);
  selectart::setText(s3, "no_mc.no_txt", "No.???");
  selectart::setText(s3, "name_txt", "???");
  if (hako_mc) hako_mc->_init(7, 1, 100, 1);
}

void TKaihoPop::_kaiho_btn() {
  if (!onInputFrame()) return;
  selectart::playEffect("SE_BUTTON");
  close_flg = 1;
  stat = 0;
  gotoAndPlay(34);
}

void TKaihoPop::_close_btn() {
  if (!onInputFrame()) return;
  selectart::playEffect("SE_TOZIRU");
  stat = 0;
  gotoAndPlay(34);
}

void TKaihoPop::_remove() {
  if (hako_mc) hako_mc->_remove();
  for (auto* panel : syurui_mc) {
    if (auto* key = selectart::clipOf(panel, "kagi_mc")) key->removeChildren();
  }
  BasePop::_remove();
}
