#include "adverts/AdManager.h"

#include <utility>

#include "adverts/VideoAdResult.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/DisplayObject.h"

AdManager::AdManager(bool enableDebugLog, IFLogger* logger) : SystemBaseClass("AdManager", enableDebugLog, logger) {
  lastInterSec = lastVideoInterSec = nowSec();
  lastRewardVideoMs = rt::getTimer();
}

AdManager::~AdManager() = default;

std::int64_t AdManager::nowSec() { return rt::getTimer() / 1000; }

void AdManager::useJishaZengamen(double backdropAlpha) {
  jishaZengamenOn = true;
  jishaZengamenAlpha = backdropAlpha;
}

void AdManager::useJishaWall(std::shared_ptr<rt::BitmapData> backdrop, std::shared_ptr<rt::BitmapData> closeButton,
                             std::shared_ptr<rt::BitmapData> title) {
  jishaWallOn = true;
  wallBackdrop = std::move(backdrop);
  wallClose = std::move(closeButton);
  wallTitle = std::move(title);
}

void AdManager::useInterAdMC(InterAdHook startHook, InterAdHook endHook) {
  interAdMCOn = true;
  interAdStartHook = std::move(startHook);
  interAdEndHook = std::move(endHook);
}

void AdManager::setHouchiOn(bool on, int seconds) {
  houchiOn = on && !isSinsaMode() && !isNoAdMode();
  if (seconds != -1) houchiSec = seconds;
}

void AdManager::setChudanFukkiOn(bool on) { chudanFukkiOn = on; }

int AdManager::getLastInterSec() const { return static_cast<int>(nowSec() - lastInterSec); }

int AdManager::getLastRewardVideoSec() const { return static_cast<int>((rt::getTimer() - lastRewardVideoMs) / 1000); }

void AdManager::addSceneChangeCnt() { ++sceneChangeCnt; }

void AdManager::resetInterAdCondition() {
  sceneChangeCnt = 0;
  lastInterSec = nowSec();
}

void AdManager::reset() {
  zengamenCnt = 0;
  resetInterAdCondition();
}

void AdManager::onActivate() { SystemBaseClass::onActivate(); }

bool AdManager::isSinsaMode() const { return false; }

bool AdManager::isNoAdMode() const { return getFromDB("noad", 0).toInt() == 1; }

bool AdManager::isReadyInterstitial() { return false; }

bool AdManager::isReadyInterAdRectan() const { return false; }

bool AdManager::_is_disp_interAdMC() const { return false; }

bool AdManager::_is_disp_jishaZengamen() const { return false; }

bool AdManager::_start_interAdMC(const std::string& kubun) { return false; }

void AdManager::interAdKeepTop() {}

void AdManager::playInterstitial(const std::string& eventName, VideoResultCallback callback,
                                 const std::string& kubun) {
  if (callback) callback(std::string(VideoAdResult::FAILED));
}

bool AdManager::isPlayingInterstitial() const { return false; }

void AdManager::runStartHook(bool isVideoAd, const std::string& kubun) {
  lastStartWasVideo = isVideoAd;
  lastStartKubun = kubun;
  if (interAdStartHook) interAdStartHook(isVideoAd, kubun);
}

void AdManager::callInterAdEndCallback() {
  const std::string kubun = lastStartKubun.value_or("null");
  lastStartKubun.reset();
  if (interAdEndHook) interAdEndHook(lastStartWasVideo, kubun);
}

void AdManager::hideAllAds() {
  bannerHide();
  rectanHide();
}

void AdManager::unHideAllAds() {
  if (_isShownFooter && !_is_disp_interAdMC()) bannerShow();
  if (_isShownMRec) rectanShowAt(mrecCenterPoint, mrecWidth);
}

void AdManager::closeAllAdsAndJisha() {
  _stop_jishaZengamen();
  _stop_jishaWall();
  _stop_interAdMC();
  closeFooter();
  closeRectan();
}

// --- the scenes' face ---

void AdManager::showFooter() {
  if (isSinsaMode() || isNoAdMode()) {
    logDebug("showFooter() @ 審査モードか広告なしモードなので表示しません。");
    return;
  }
  _isShownFooter = true;
  // Under the static interstitial the banner waits for the overlay's close (unHideAllAds).
  if (!_is_disp_interAdMC()) bannerShow();
}

void AdManager::closeFooter() {
  _isShownFooter = false;
  bannerHide();
}

void AdManager::showRectan(const rt::DisplayObject* target) {
  if (isSinsaMode() || isNoAdMode()) {
    logDebug("showRectan() @ 審査モードか広告なしモードなので表示しません。");
    return;
  }
  if (target) {
    const rt::Point origin = target->localToGlobal({0, 0});
    mrecWidth = target->width();
    mrecCenterPoint = {origin.x + mrecWidth / 2, origin.y + target->height() / 2};
  }
  _isShownMRec = true;
  rectanShowAt(mrecCenterPoint, mrecWidth);
}

void AdManager::closeRectan() {
  _isShownMRec = false;
  rectanHide();
}

bool AdManager::isReadyRewardedAd() { return false; }

void AdManager::playRewardedAd(const std::string& name, VideoResultCallback callback) {
  logInfo("リワード再生開始。Event:" + name);
  eventName = name;
  videoFinishedCallback = std::move(callback);
  if (isReadyRewardedAd() && startRewardedAd()) return;
  eventName.reset();
  if (auto cb = std::exchange(videoFinishedCallback, nullptr)) cb(std::string(VideoAdResult::FAILED));
}

bool AdManager::startRewardedAd() { return false; }

void AdManager::willPlayRewardedAdCallback() {
  logInfo("-------------------- VIDEO AD START --------------------");
  _stop_jishaZengamen();
  _stop_jishaWall();
  _stop_interAdMC();
  if (MainShori* shori = MainShori::instance()) shori->deactivate(true);
}

void AdManager::finishedRewardedAdCallback(const std::string& result) {
  logInfo("リワード終了。Result: " + result);
  const bool finished = result == VideoAdResult::FINISHED;
  if (finished) lastRewardVideoMs = rt::getTimer();
  logInfo("-------------------- VIDEO AD END --------------------");
  if (MainShori* shori = MainShori::instance()) shori->activate(true);
  eventName.reset();
  if (auto cb = std::exchange(videoFinishedCallback, nullptr)) cb(result);
}

bool AdManager::sinsaCheck() const { return !isSinsaMode(); }

bool AdManager::_is_disp_jishaWall() const { return false; }

void AdManager::_start_jishaZengamen() {
  if (!jishaZengamenOn) {
    logDebug("_start_jishaZengamen() @ 自社全画面は使いません。");
    return;
  }
  _stop_interAdMC();
  _stop_jishaWall();
  hideAllAds();
  ++zengamenCnt;
}

void AdManager::_start_jishaWall() {
  if (!jishaWallOn) {
    logDebug("_start_jishaWall() @ 自社ウォールは使いません。");
    return;
  }
  _stop_interAdMC();
  _stop_jishaZengamen();
  hideAllAds();
}

// The in-house clips and the overlay are not made yet: there is nothing to stop.
void AdManager::_stop_interAdMC() {}
void AdManager::_stop_jishaZengamen() {}
void AdManager::_stop_jishaWall() {}

// No advert source: the requests are remembered, and nothing is drawn.
void AdManager::bannerShow() { logDebug("バナー表示"); }
void AdManager::bannerHide() { logDebug("バナー非表示"); }
void AdManager::rectanShowAt(rt::Point center, double width) {
  logDebug("レクタングル表示 x:" + std::to_string(center.x) + " y:" + std::to_string(center.y) +
           " width:" + std::to_string(width));
}
void AdManager::rectanHide() { logDebug("レクタングル非表示"); }

void AdManager::setIDFA(const std::string& id) {
  if (idfa && *idfa == id) return;
  idfa = id;
}
