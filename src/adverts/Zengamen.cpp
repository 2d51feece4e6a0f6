/*
 * Runs the in-house full-screen advert from start to close, with AdZengamen loading the page and
 * stat recording the outcome. _start shows the clip, starts the loader and arms a time-out;
 * _complete and _error cancel that time-out, while _abortLoading is what it runs. Outside a run
 * the clip is parked at -3000, out of sight. The close button and a time-out on an attached clip
 * end the same way, through call_zengamen_stop.
 */
#include "adverts/Zengamen.h"

#include "framework/Tutility.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Stage.h"

namespace {

void stopAll(rt::MovieClip* clip) {
  if (clip) Tutility::_stopAllClips(*clip);
}

void playAll(rt::MovieClip* clip) {
  if (clip) Tutility::_playAllClips(*clip);
}

}  // namespace

Zengamen::Zengamen(rt::DisplayObjectContainer* mainRoot, rt::Stage& stage, const std::string& domain, int appID,
                   const std::string& vNo, std::string lang)
    : rt::MovieClip("Zengamen"), main(mainRoot), language(std::move(lang)) {
  (void)stage;  // the design area is the stage's fixed 640 x 1120
  stop();
  mc_adFrame = child<rt::MovieClip>("mc_adFrame");
  mc_adDummy = getChildByName("mc_adDummy");
  mc_haikei = getChildByName("mc_haikei");
  anim_loading = child<rt::MovieClip>("anim_loading");
  if (mc_adFrame) button_close = mc_adFrame->getChildByName("button_close");

  // The frame sits at half the design height; the page and the loading animation keep their
  // places relative to it.
  if (mc_adFrame) {
    // If the art has the frame at 500, dy is 60 and the page marker and the animation also move
    // down by 60.
    const double dy = 560 - mc_adFrame->y();
    mc_adFrame->setY(560);
    if (mc_adDummy) mc_adDummy->setY(mc_adDummy->y() + dy);
    if (anim_loading) anim_loading->setY(anim_loading->y() + dy);
    mc_adFrame->gotoAndStop(language == "ja" ? 1 : 2);
    mc_adFrame->setVisible(false);
  }
  if (mc_haikei) mc_haikei->setY(560);
  hookClose(true);

  const AdJishaLoader::Size size = AdJishaLoader::displaySize(false);
  adZengamen = std::make_unique<AdZengamen>(
      domain, appID, vNo, static_cast<int>(size.width), static_cast<int>(size.height), [this] { _complete(); },
      [this] { _error(); });
  setX(-3000);
  setY(-3000);
  stopAll(anim_loading);
}

Zengamen::~Zengamen() { hookClose(false); }

void Zengamen::hookClose(bool on) {
  // Removing before adding keeps at most one close listener; an id of 0 stands for none.
  if (button_close && closeListener_ != 0) button_close->removeEventListener(closeListener_);
  closeListener_ = 0;
  if (on && button_close) {
    closeListener_ = button_close->addEventListener(rt::events::CLICK, [this](rt::Event&) { call_zengamen_stop(0); },
                                                    0, this);
  }
}

void Zengamen::set_alpha(double alpha) {
  if (mc_haikei) mc_haikei->setAlpha(alpha);
}

void Zengamen::disarm() {
  if (timerFlg == 1) rt::clearTimer(timer);
  timer = 0;
  timerFlg = 0;
}

void Zengamen::_start() {
  // Without the marker a 480 x 400 page is centred in the design area: (640 - 480) / 2 = 80 and
  // (1120 - 400) / 2 = 360.
  const double x = mc_adDummy ? mc_adDummy->x() : 80;
  const double y = mc_adDummy ? mc_adDummy->y() : 360;
  adZengamen->_set(x, y, 480, 400);
  setVisible(true);
  if (mc_adFrame) mc_adFrame->setVisible(false);
  if (anim_loading) {
    anim_loading->setVisible(true);
    playAll(anim_loading);
  }
  if (main) {
    if (!parent()) main->addChild(this);
    main->raiseToTop(this);
  }
  // A clip that has already failed is attached but not moved into view, and neither the loader nor
  // the time-out starts.
  if (stat == STAT_FAILURE) return;
  setX(0);
  setY(0);
  adZengamen->_start();
  // The time-out belongs to the clip: a dropped clip's never fires.
  disarm();
  timer = rt::setTimeout(LOAD_TIMEOUT_MS, [this] { _abortLoading(); }, this);
  timerFlg = 1;
}

void Zengamen::_complete() {
  if (mc_adFrame) mc_adFrame->setVisible(true);
  disarm();
  if (anim_loading) {
    anim_loading->setVisible(false);
    stopAll(anim_loading);
  }
  stat = STAT_SUCCESS;
  setX(0);
  setY(0);
}

// The clip stays on the display root and is only moved out of sight; the stop callback is not run.
void Zengamen::_error() {
  stat = STAT_FAILURE;
  disarm();
  setX(-3000);
  setY(-3000);
  adZengamen->_stop();
}

void Zengamen::_abortLoading() {
  if (stat == STAT_SUCCESS || stat == STAT_FAILURE) return;
  timer = 0;
  timerFlg = 0;
  // call_zengamen_stop leaves the time-out armed, so it can still fire on a clip already taken off
  // the display root.
  if (!parent()) {
    // Stopped by the coordinator while loading: end silently.
    stat = STAT_FAILURE;
    hookClose(false);
    adZengamen->_stop();
    zengamenStopCallback = nullptr;
    return;
  }
  call_zengamen_stop(0);
}

void Zengamen::call_zengamen_stop(int flag) {
  const auto keep = self();  // the display root may hold the last reference
  if (auto* p = parent()) p->removeChild(this);
  setVisible(false);
  setX(-3000);
  setY(-3000);
  stopAll(anim_loading);
  adZengamen->_stop();
  adZengamen->compFlg = 0;
  // Runs last, when the clip is detached and its loader stopped; keep holds the clip alive even if
  // the callback drops it.
  if (zengamenStopCallback) zengamenStopCallback(flag);
}
