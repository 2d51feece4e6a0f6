/*
 * Runs the overlay's life on Main: show() and close() are mirrored sequences that switch the
 * sound, the other adverts and the rectangle, and report to the advert coordinator. The _isShown
 * flag guards both, so the start and end callbacks come in pairs. An idle counter fed by Main's
 * frame events calls show() by itself, and input on Main sets it back to zero.
 */
#include "adverts/BaseInterAdMC.h"

#include "adverts/AdManager.h"
#include "adverts/InterAdType.h"
#include "framework/Main.h"
#include "framework/MySoundManager.h"
#include "framework/SoundMaster.h"
#include "runtime/display/PointerEvent.h"

namespace {

MySoundManager* soundEngine(Main* main) {
  return main && main->soundMaster ? main->soundMaster->sm.get() : nullptr;
}

}  // namespace

BaseInterAdMC::BaseInterAdMC(std::shared_ptr<const rt::ArtSymbol> symbol, AdManager* owner)
    : BaseClipClass(std::move(symbol), "BaseInterAdMC"), main(Main::getInstance()), adManager(owner) {
  setVisible(false);
  stop();
}

BaseInterAdMC::~BaseInterAdMC() = default;  // the listeners on Main are ours: they go with us

void BaseInterAdMC::setup(rt::DisplayObject* placeholder, rt::DisplayObject* closeBtn, int houchiSec) {
  // Seconds become frames: 60 s at 24 frames per second gives a limit of 1440.
  houchiFrameLimit = houchiSec * (main ? main->fps : 24);
  adDummy = placeholder;
  closeButton = closeBtn;
  if (closeButton) closeButton->addEventListener(rt::events::MOUSE_UP, [this](rt::Event&) { close(); }, 0, this);
  if (main) main->addChildAt(self(), 0);
  else logWarning("setup() @ アプリケーションオブジェクトがないため表示できません。");
}

void BaseInterAdMC::show(const std::string& kubun) {
  MySoundManager* sound = soundEngine(main);
  // A repeated call only mutes again; the start callback and the hiding of the other adverts are
  // not repeated.
  if (_isShown) {
    if (sound) sound->mute(true);
    return;
  }
  logInfo("show() @ 静止インステを表示します。区分: " + kubun);
  // Set before the coordinator is called, so a show() made from inside one of its callbacks takes
  // the early return above.
  _isShown = true;
  adManager->callInterAdStartCallback(false, kubun);
  changeDispType(kubun);
  adManager->_stop_jishaWall();
  adManager->_stop_jishaZengamen();
  if (sound) sound->mute(true);
  adManager->hideAllAds();
  adManager->showInterAdRectan(adDummy);
  setVisible(true);
  keepTop();
}

void BaseInterAdMC::close() {
  if (!_isShown) return;
  logInfo("close() @ 静止インステを閉じます。");
  // Cleared first for the same reason: a nested close() returns at once.
  _isShown = false;
  setVisible(false);
  if (auto* p = parent()) p->setChildIndex(this, 0);
  if (MySoundManager* sound = soundEngine(main)) sound->unMute(true);
  adManager->closeInterAdRectan();
  adManager->unHideAllAds();
  adManager->callInterAdEndCallback();
  adManager->interAdClosedCallback();
  adManager->resetInterAdCondition();
}

void BaseInterAdMC::setHouchi(bool on, int seconds) {
  _isEnabledHouchi = on;
  houchiFrameCount = 0;
  if (seconds != -1) {
    logInfo("放置判定時間を変更します。新しい秒数は " + std::to_string(seconds) + " 秒です。");
    houchiFrameLimit = seconds * (main ? main->fps : 24);
  }
  if (on && !adManager->isSinsaMode() && !adManager->isNoAdMode()) {
    logInfo("放置時チェックを ON にしました。");
    // A non-zero frameListener means the three listeners are already in place, so switching on
    // twice only restarts the count and, if given, changes the limit.
    if (!main || frameListener != 0) return;
    const auto restart = [this](rt::Event&) { houchiFrameCount = 0; };
    clickListener = main->addEventListener(rt::events::CLICK, restart, 0, this);
    moveListener = main->addEventListener(rt::events::MOUSE_MOVE, restart, 0, this);
    frameListener = main->addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { houchiStep(); }, 0, this);
  } else {
    logInfo("放置時チェックを OFF にしました。");
    removeHouchiListeners();
  }
}

void BaseInterAdMC::removeHouchiListeners() {
  if (!main) return;
  for (rt::ListenerId* id : {&clickListener, &moveListener, &frameListener}) {
    // The id is zeroed as it is removed, so a second removal does nothing and setHouchi() can
    // register again.
    if (*id != 0) main->removeEventListener(std::exchange(*id, 0));
  }
}

void BaseInterAdMC::houchiStep() {
  // Held, neither growing nor restarting, while nothing could be shown or the game is away.
  if (_isShown || !main || main->chudanFlg != 0) return;
  if (!adManager->isReadyInterAdRectan() || adManager->_is_disp_jishaZengamen()) return;
  // With a limit of 1440 the 1440th counted frame opens the overlay; the count restarts before
  // show(), ready for the next idle spell.
  if (++houchiFrameCount < houchiFrameLimit) return;
  houchiFrameCount = 0;
  show(std::string(InterAdType::Houchi));
}

void BaseInterAdMC::keepTop() {
  if (auto* p = parent()) p->raiseToTop(this);
}
