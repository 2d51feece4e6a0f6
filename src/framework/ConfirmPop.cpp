/*
 * Drives a yes/no dialog by scripts on its own frames: openRun sets stat to 1 and plays from frame
 * 2, and the script on frames.input halts the playhead there. Taps on s5 and s6 go to onYes and
 * onNo; takeYes and takeNo accept an answer only while stat is 1 and that frame is current.
 */
#include "framework/ConfirmPop.h"

ConfirmPop::ConfirmPop(std::string_view symbolName, std::string_view messageName, Frames f)
    : BasePop(symbolName), frames(f) {
  if (!messageName.empty()) message = childClip(*this, messageName);
  s5 = childClip(*this, "s5");
  s6 = childClip(*this, "s6");
  _haikei = childClip(*this, "_haikei");

  addFrameScript(2, [this] {
    if (frames.message > 0) show(message.get(), false);
    show(s5.get(), false);
    show(s6.get(), false);
  });
  if (frames.message > 0) addFrameScript(frames.message, [this] { show(message.get(), true); });
  addFrameScript(frames.buttons, [this] {
    show(s5.get(), true);
    show(s6.get(), true);
  });
  addFrameScript(frames.input, [this] { stop(); });
  addFrameScript(frames.closing, [this] {
    show(s5.get(), false);
    show(s6.get(), false);
  });
  addFrameScript(frames.last, [this] {
    stop();
    setVisible(false);
    setX(0);
  });

  onTap(s5.get(), [this] { onYes(); });
  onTap(s6.get(), [this] { onNo(); });
}

void ConfirmPop::openRun() {
  playEffect("SE_HIRAKU");
  stat = 1;
  setVisible(true);
  gotoAndPlay(2);
  if (_haikei) _haikei->gotoAndPlay(2);
  setX(0);
}

// stat drops to 0 with the accepted tap, so a second one answers false. Unlike takeNo, this leaves
// the playhead on the input frame and the dialog showing.
bool ConfirmPop::takeYes() {
  if (stat != 1 || currentFrame() != frames.input) return false;
  playEffect("SE_BUTTON");
  stat = 0;
  return true;
}

bool ConfirmPop::takeNo() {
  if (stat != 1 || currentFrame() != frames.input) return false;
  playEffect("SE_TOZIRU");
  stat = 0;
  gotoAndPlay(frames.closing);
  if (_haikei) _haikei->gotoAndPlay(frames.closing);
  return true;
}
