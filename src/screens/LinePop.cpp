/*
 * Opens and closes the pop-up and ties its button listeners to that span. popOpen connects them at
 * once, but both handlers test resting() first, so a release during the opening run does nothing.
 * After popRemove the button pointers are null and listen can no longer connect them.
 */
#include "screens/LinePop.h"

#include <utility>

#include "framework/MyUtil.h"
#include "framework/SoundMaster.h"
#include "runtime/display/PointerEvent.h"

namespace {

void playEffect(const std::string& name) {
  if (name.empty()) return;
  if (auto* sound = SoundMaster::current()) sound->playSE(name);
}

}  // namespace

LinePop::LinePop(std::string openSound, std::string backSound)
    : rt::MovieClip("LinePop"), openSound_(std::move(openSound)), backSound_(std::move(backSound)) {
  // Stopping here keeps currentFrame at kInputFrame, which resting() depends on.
  addFrameScript(kInputFrame, [this] { stop(); });
  // The dialog is on frames 2 to 9: step onto its span once so that its buttons exist.
  gotoAndStop(kInputFrame);
  if (auto* dialog = child<rt::DisplayObjectContainer>("dialogMC")) {
    addBtn = dialog->getChildByName("addBtn");
    backBtn = dialog->getChildByName("backBtn");
  }
  gotoAndStop(1);
  setVisible(false);
}

// The listeners capture this, so they must be gone before the object is.
LinePop::~LinePop() { listen(false); }

void LinePop::listen(bool on) {
  // Old listeners go first even when connecting, so repeated calls cannot double them; id 0 means
  // none.
  if (addBtn && addUp_ != 0) addBtn->removeEventListener(addUp_);
  if (backBtn && backUp_ != 0) backBtn->removeEventListener(backUp_);
  addUp_ = backUp_ = 0;
  if (!on) return;
  if (addBtn) addUp_ = addBtn->addEventListener(rt::events::MOUSE_UP, [this](rt::Event&) { _add_btn(); }, 0, this);
  if (backBtn) {
    backUp_ = backBtn->addEventListener(rt::events::MOUSE_UP, [this](rt::Event&) { _back_btn(); }, 0, this);
  }
}

void LinePop::popOpen() {
  if (stat == 1) return;
  playEffect(openSound_);
  stat = 1;
  setVisible(true);
  setX(0);
  setY(0);
  gotoAndPlay(2);
  listen(true);
}

void LinePop::popClose() {
  if (stat == 0) return;
  stat = 0;
  setVisible(false);
  setX(3000);
  listen(false);
}

void LinePop::popRemove() {
  listen(false);
  addBtn = backBtn = nullptr;
}

// The pop-up stays open after this button; only the back button closes it.
void LinePop::_add_btn() {
  if (!resting()) return;
  playEffect(openSound_);
  MyUtil::_line_friend();
}

void LinePop::_back_btn() {
  if (!resting()) return;
  playEffect(backSound_);
  popClose();
}
