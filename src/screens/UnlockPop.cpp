/*
 * Runs the shared open, wait and close cycle of an unlock pop-up from scripts on its timeline.
 * openRun sets stat to 1 and plays up to the stop on the input frame; accept and _close_btn set
 * stat to 0 and play the closing run, whose last frame hides the pop-up.
 */
#include "screens/UnlockPop.h"

#include "screens/SelectArt.h"

using selectart::setShown;

// The comma operator runs bindClasses() before BasePop's constructor receives the symbol.
UnlockPop::UnlockPop(std::string_view symbol, const std::vector<std::string_view>& keyPanels)
    : BasePop((selectart::bindClasses(), symbol)) {
  s3 = selectart::clipOf(this, "s3");
  s5 = selectart::clipOf(this, "s5");
  s6 = selectart::clipOf(this, "s6");
  box_ = getChildByName("hako_mc");
  for (std::string_view name : keyPanels) keyPanels_.push_back(selectart::clipOf(this, name));

  onTap(s5, [this] {
    // The button shows from frame 29 but counts only on frame 33, so earlier taps are dropped.
    if (onInputFrame()) _kaiho_btn();
  });
  onTap(s6, [this] { _close_btn(); });

  addFrameScript(2, [this] {
    setShown(box_, true);
    for (auto* panel : keyPanels_) setShown(panel, true);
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
    setShown(box_, false);
    for (auto* panel : keyPanels_) setShown(panel, false);
    setShown(s5, false);
    setShown(s6, false);
  });
  addFrameScript(kLastFrame, [this] {
    stop();
    setVisible(false);
  });
}

void UnlockPop::openRun() {
  playEffect("SE_HIRAKU");
  stat = 1;
  setVisible(true);
  gotoAndPlay(2);
}

void UnlockPop::accept() {
  playEffect("SE_BUTTON");
  close_flg = 1;
  stat = 0;
  gotoAndPlay(34);
}

void UnlockPop::_close_btn() {
  if (!onInputFrame()) return;
  playEffect("SE_TOZIRU");
  stat = 0;
  gotoAndPlay(34);
}
