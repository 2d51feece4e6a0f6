#include "adverts/AdManager.h"

#include <utility>

#include "adverts/VideoAdResult.h"
#include "runtime/core/Runtime.h"

AdManager::AdManager(bool enableDebugLog, IFLogger* logger) : SystemBaseClass("AdManager", enableDebugLog, logger) {
  lastInterSec = lastVideoInterSec = lastRewardVideoSec = nowSec();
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

int AdManager::getLastRewardVideoSec() const { return static_cast<int>(nowSec() - lastRewardVideoSec); }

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

void AdManager::hideAllAds() {}

void AdManager::unHideAllAds() {}

void AdManager::closeAllAdsAndJisha() {}

void AdManager::setIDFA(const std::string& id) {
  if (idfa && *idfa == id) return;
  idfa = id;
}
