/*
 * Coordinates the adverts: the scenes' requests for the banner and the one rectangle are kept as
 * flags and places, so that a temporary hide can be undone by replaying them. A video keeps its
 * event name and callback here while the controller plays it; the controller's start report closes
 * the other modal adverts and pauses the app, and its end report resumes the app and then runs the
 * callback. Store-review and no-ads mode gate the banner, the rectangle and the static
 * interstitial, while the video plays and in-house clips do not ask about them.
 */
#include "adverts/AdManager.h"

#include <utility>

#include "adverts/AppLovinMax.h"
#include "adverts/Appjisha.h"
#include "adverts/InterAdMC.h"
#include "adverts/VideoAdResult.h"
#include "adverts/Zengamen.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/MyUtil.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/Runtime.h"
#include "services/ApiHelper.h"
#include "services/MyAnalytics.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Stage.h"

AdManager::AdManager(bool enableDebugLog, IFLogger* logger) : SystemBaseClass("AdManager", enableDebugLog, logger) {
  // The clocks start at construction, so the "seconds since" queries count from launch until a
  // first reset or finished rewarded video, not from zero.
  lastInterSec = lastVideoInterSec = nowSec();
  lastRewardVideoMs = rt::getTimer();
  maxAd = std::make_unique<AppLovinMax>(this, false, logger);
  sinsaCheckStart();
}

AdManager::~AdManager() {
  // Both members may be null, and a clip that was never added has no parent, hence the two tests
  // before it is taken off the display tree.
  for (rt::DisplayObject* clip : {static_cast<rt::DisplayObject*>(jishaZengamen.get()),
                                  static_cast<rt::DisplayObject*>(jishaWall.get())}) {
    if (clip && clip->parent()) clip->parent()->removeChild(clip);
  }
  // The overlay lives on Main, which may outlast us: it must not call back into a dead coordinator.
  if (interAdMC) {
    interAdMC->setHouchi(false);
    if (auto* p = interAdMC->parent()) p->removeChild(interAdMC.get());
  }
  // The success handler captures this, so a request still running is ended before the coordinator
  // goes.
  if (sinsaApi) sinsaApi->dispose();
}

void AdManager::sinsaCheckStart() {
  if (!Device::isIos()) {
    logInfo("iOS ではないので審査モード OFF にします。");
    return;
  }
  const Main* app = Main::getInstance();
  // Without a Main the id sent is 0; with no API host the address is empty and the mode stays off.
  const std::string url = MyUtil::apiUrl("/api_v1/get_shinsei.php?app_id=" + std::to_string(app ? app->appID : 0));
  if (url.empty()) {
    logWarning("API サーバーが設定されていないため審査モードを確認しません。");
    return;
  }
  sinsaApi = std::make_unique<ApiHelper>("SinsaCheckApi", true);
  sinsaApi->setUrl(url, true, 30, 30);
  sinsaApi->successHandler = [this](const std::string& response) { sinsaAnswer(response); };
  sinsaApi->sendRequest();
}

void AdManager::sinsaAnswer(const std::string& response) {
  // Only the key is cut out, and all remaining text must equal the running version. With vNo
  // "1.2.3", the answer "sinsei_v_no=1.2.3" leaves "1.2.3" and turns the mode on, while
  // "sinsei_v_no=1.2.4" leaves it off. An answer without the key counts as review mode, so adverts
  // are held back when in doubt.
  static constexpr std::string_view kKey = "sinsei_v_no=";
  const std::size_t at = response.find(kKey);
  if (at == std::string::npos) {
    logWarning("受信データが不正です。");
    _isSinsaMode = true;
  } else {
    std::string rest = response;
    rest.erase(at, kKey.size());
    _isSinsaMode = rest == MainShori::vNo;
  }
  logInfo(std::string("審査モードは ") + (_isSinsaMode ? "ON" : "OFF") + " です。");
  // The overlay may have had its idle trigger switched on before the answer came, so it is
  // switched off again here.
  if ((isSinsaMode() || isNoAdMode()) && interAdMC) interAdMC->setHouchi(false);
  // One answer decides for the run.
  sinsaApi->dispose();
  sinsaApi.reset();
}

std::int64_t AdManager::nowSec() { return rt::getTimer() / 1000; }

void AdManager::useJishaZengamen(double backdropAlpha) {
  jishaZengamenOn = true;
  jishaZengamenAlpha = backdropAlpha;
  // Made now without its stop hook; the first scene change (on the way to the title) drops it.
  if (jishaZengamen) jishaZengamen->set_alpha(backdropAlpha);
  else jishaZengamen = makeZengamen();
}

std::shared_ptr<Zengamen> AdManager::makeZengamen() {
  // The clip needs Main's domain and app id, so without Main the result is null and the callers
  // must test it.
  if (!main) return nullptr;
  auto clip = std::make_shared<Zengamen>(main, rt::Stage::get(), main->domain, main->appID, MainShori::vNo);
  clip->set_alpha(jishaZengamenAlpha);
  return clip;
}

void AdManager::useJishaWall(std::string backdrop, std::string closeButton, std::string title) {
  jishaWallOn = true;
  wallBackdrop = std::move(backdrop);
  wallClose = std::move(closeButton);
  wallTitle = std::move(title);
}

void AdManager::useInterAdMC(InterAdHook startHook, InterAdHook endHook) {
  // A second call keeps the existing overlay and replaces only the hooks.
  if (!interAdMC) interAdMC = InterAdMC::create(this);
  interAdStartHook = std::move(startHook);
  interAdEndHook = std::move(endHook);
}

void AdManager::setHouchiOn(bool on, int seconds) {
  if (interAdMC) interAdMC->setHouchi(on, seconds);
}

void AdManager::setChudanFukkiOn(bool on) {
  // The flag is kept even when there is no overlay, so getChudanFukkiOn still reports what was
  // asked.
  chudanFukkiOn = on;
  if (interAdMC) interAdMC->setChudanFukki(on);
}

// Both ends are cut to whole seconds before subtracting, so the result can run up to a second
// ahead: a reset at 1900 ms read at 2100 ms gives 2 - 1 = 1. The rewarded clock below subtracts
// milliseconds first and would give 0.
int AdManager::getLastInterSec() const { return static_cast<int>(nowSec() - lastInterSec); }

int AdManager::getLastRewardVideoSec() const { return static_cast<int>((rt::getTimer() - lastRewardVideoMs) / 1000); }

void AdManager::addSceneChangeCnt() { ++sceneChangeCnt; }

void AdManager::resetInterAdCondition() {
  logInfo("インステ条件をリセットしました。");
  sceneChangeCnt = 0;
  lastInterSec = nowSec();
  if (interAdMC) interAdMC->resetHouchiTime();
}

void AdManager::reset() {
  zengamenCnt = 0;
  resetInterAdCondition();
}

void AdManager::onActivate() {
  SystemBaseClass::onActivate();
  maxAd->onActivate();
}

bool AdManager::isSinsaMode() const { return _isSinsaMode; }

bool AdManager::isNoAdMode() const { return getFromDB("noad", 0).toInt() == 1; }

bool AdManager::isReadyInterstitial() { return maxAd->isReadyInterstitial(); }

bool AdManager::isReadyRectan() const { return maxAd->isReadyMRec() && !isSinsaMode() && !isNoAdMode(); }

bool AdManager::isReadyInterAdRectan() const { return isReadyRectan(); }

bool AdManager::_is_disp_interAdMC() const { return interAdMC && interAdMC->isShown(); }

bool AdManager::_is_disp_jishaZengamen() const { return jishaZengamen && jishaZengamen->isStart(); }

bool AdManager::_start_interAdMC(const std::string& kubun) {
  if (!interAdMC || isSinsaMode() || isNoAdMode()) return false;
  interAdMC->show(kubun);
  return true;
}

void AdManager::_stop_interAdMC() {
  if (interAdMC && interAdMC->isShown()) interAdMC->close();
}

void AdManager::interAdKeepTop() {
  if (interAdMC) interAdMC->keepTop();
}

void AdManager::playInterstitial(const std::string& name, VideoResultCallback callback, const std::string& kubun) {
  logInfo("インステ再生開始。Event:" + name);
  eventName = name;
  videoFinishedCallback = std::move(callback);
  // This query also starts a load when nothing is in stock, so a failed attempt here prepares a
  // later one.
  if (!maxAd->isReadyInterstitial()) {
    eventName.reset();
    // The callback is taken out of the member before it runs, so it can start another video
    // without its new callback being wiped afterwards.
    if (auto cb = std::exchange(videoFinishedCallback, nullptr)) cb(std::string(VideoAdResult::FAILED));
    return;
  }
  // The start hook runs only once a video is known to be ready, and before the controller's start
  // report pauses the app.
  callInterAdStartCallback(true, kubun);
  maxAd->playInterstitial();
}

void AdManager::willPlayInterstitialCallback() { willPlayVideo(); }

void AdManager::finishedInterstitialCallback(const std::string& result) {
  logInfo("インステ終了。Result: " + result);
  // A canceled interstitial still counts as watched for the analytics event, unlike a rewarded
  // video, where only a finished one counts.
  endVideo(result, "IS-", result == VideoAdResult::FINISHED || result == VideoAdResult::CANCELED);
}

void AdManager::tapVideoAdCallback() { logInfo("-------------------- VIDEO AD TAP --------------------"); }

bool AdManager::isPlayingInterstitial() const { return maxAd->isPlayingVideoAd(); }

void AdManager::callInterAdStartCallback(bool isVideoAd, const std::string& kubun) {
  lastStartWasVideo = isVideoAd;
  lastStartKubun = kubun;
  if (interAdStartHook) interAdStartHook(isVideoAd, kubun);
}

void AdManager::callInterAdEndCallback() {
  // The kind reads "null" when no start came before this end, for instance on a second end in a
  // row.
  const std::string kubun = lastStartKubun.value_or("null");
  lastStartKubun.reset();
  if (interAdEndHook) interAdEndHook(lastStartWasVideo, kubun);
}

void AdManager::hideAllAds() {
  bannerHide();
  rectanHide();
}

void AdManager::unHideAllAds() {
  // There is one rectangle for two places, and the overlay's request wins; the banner also stays
  // hidden until that request is withdrawn.
  if (isShownInterAdMRec) {
    rectanShowAt(interAdMRecCenterPoint, interAdMRecWidth);
    return;
  }
  if (_isShownFooter) bannerShow();
  if (_isShownMRec) rectanShowAt(mrecCenterPoint, mrecWidth);
}

void AdManager::closeAllAdsAndJisha() {
  // Stopping a started clip runs its hook, which may show the banner and rectangle again; the two
  // closes at the end withdraw those requests and hide them.
  _stop_jishaZengamen();
  _stop_jishaWall();
  _stop_interAdMC();
  closeFooter();
  closeRectan();
}

// --- the scenes' face ---

bool AdManager::adsRefused(const char* op) const {
  if (!isSinsaMode() && !isNoAdMode()) return false;
  logDebug(std::string(op) + " @ 審査モードか広告なしモードなので表示しません。");
  return true;
}

void AdManager::placeOf(const rt::DisplayObject* target, rt::Point& center, double& width) {
  // Without a target both outputs keep their old values, which is how the last place is used
  // again. A target at (70, 200) measuring 500 x 400 gives the centre (320, 400) and the width
  // 500.
  if (!target) return;
  const rt::Point origin = target->localToGlobal({0, 0});
  width = target->width();
  center = {origin.x + width / 2, origin.y + target->height() / 2};
}

void AdManager::showFooter() {
  if (adsRefused("showFooter()")) return;
  _isShownFooter = true;
  // Under the static interstitial the banner waits for the overlay's close (unHideAllAds).
  if (!_is_disp_interAdMC()) bannerShow();
}

void AdManager::closeFooter() {
  _isShownFooter = false;
  bannerHide();
}

void AdManager::showRectan(const rt::DisplayObject* target) {
  if (adsRefused("showRectan()")) return;
  placeOf(target, mrecCenterPoint, mrecWidth);
  // The request is recorded even if no rectangle is loaded yet; the controller reads the flag and
  // place when a load succeeds and shows it then.
  _isShownMRec = true;
  rectanShowAt(mrecCenterPoint, mrecWidth);
}

void AdManager::closeRectan() {
  _isShownMRec = false;
  if (isShownInterAdMRec) rectanShowAt(interAdMRecCenterPoint, interAdMRecWidth);
  else rectanHide();
}

void AdManager::showInterAdRectan(const rt::DisplayObject* target) {
  if (adsRefused("showInterAdRectan()")) return;
  placeOf(target, interAdMRecCenterPoint, interAdMRecWidth);
  // The in-page request is left set on purpose of the return: closeInterAdRectan uses it to move
  // the rectangle back.
  isShownInterAdMRec = true;
  rectanShowAt(interAdMRecCenterPoint, interAdMRecWidth);
}

void AdManager::closeInterAdRectan() {
  isShownInterAdMRec = false;
  if (_isShownMRec) rectanShowAt(mrecCenterPoint, mrecWidth);
  else rectanHide();
}

bool AdManager::isReadyRewardedAd() { return maxAd->isReadyRewardedAd(); }

void AdManager::playRewardedAd(const std::string& name, VideoResultCallback callback) {
  logInfo("リワード再生開始。Event:" + name);
  eventName = name;
  videoFinishedCallback = std::move(callback);
  // Both calls are virtual, so a substitute source can refuse at either step; each refusal ends in
  // the same "failed" callback.
  if (isReadyRewardedAd() && startRewardedAd()) return;
  eventName.reset();
  if (auto cb = std::exchange(videoFinishedCallback, nullptr)) cb(std::string(VideoAdResult::FAILED));
}

bool AdManager::startRewardedAd() {
  maxAd->playRewardedAd();
  return true;
}

void AdManager::willPlayRewardedAdCallback() { willPlayVideo(); }

void AdManager::willPlayVideo() {
  logInfo("-------------------- VIDEO AD START --------------------");
  // The modal adverts are stopped before the pause, so their stop hooks run while the app is not
  // yet paused by this video.
  _stop_jishaZengamen();
  _stop_jishaWall();
  _stop_interAdMC();
  if (MainShori* shori = MainShori::instance()) shori->deactivate(true);
}

void AdManager::finishedRewardedAdCallback(const std::string& result) {
  logInfo("リワード終了。Result: " + result);
  const bool finished = result == VideoAdResult::FINISHED;
  // Only a finished video restarts this clock; a canceled or failed one leaves the time since the
  // last reward running.
  if (finished) lastRewardVideoMs = rt::getTimer();
  endVideo(result, "RV-", finished);
}

void AdManager::endVideo(const std::string& result, std::string_view eventPrefix, bool counts) {
  logInfo("-------------------- VIDEO AD END --------------------");
  MainShori* shori = MainShori::instance();
  // The app is resumed first so that the callback meets a running app. The event name is used and
  // then cleared before the callback, since the callback may start another video and store a new
  // name. A finished rewarded video named "bonus" sends "RV-bonus".
  if (shori) shori->activate(true);
  if (counts && eventName && shori && shori->analytics) shori->analytics->sendEvent(std::string(eventPrefix) + *eventName);
  eventName.reset();
  if (auto cb = std::exchange(videoFinishedCallback, nullptr)) cb(result);
}

bool AdManager::sinsaCheck() const { return !isSinsaMode(); }

bool AdManager::_is_disp_jishaWall() const { return jishaWall && jishaWall->isStart(); }

void AdManager::_start_jishaZengamen() {
  if (!jishaZengamenOn) {
    logDebug("_start_jishaZengamen() @ 自社全画面は使いません。");
    return;
  }
  if (!jishaZengamen) {
    jishaZengamen = makeZengamen();
    // The hook brings back the requested banner and rectangle when the clip stops, whoever stops
    // it.
    if (jishaZengamen) jishaZengamen->setStopCallback([this](int) { unHideAllAds(); });
  }
  // The stops must come before hideAllAds: stopping a started wall runs its hook, which shows the
  // requested adverts again, and they would otherwise lie under or over the new clip.
  _stop_interAdMC();
  _stop_jishaWall();
  hideAllAds();
  ++zengamenCnt;
  if (jishaZengamen) jishaZengamen->_start();
}

void AdManager::_start_jishaWall() {
  if (!jishaWallOn) {
    logDebug("_start_jishaWall() @ 自社ウォールは使いません。");
    return;
  }
  if (!jishaWall && main) {
    const auto& art = rt::ArtLibrary::get();
    // A symbol that the library lacks gives an absent picture rather than preventing the wall from
    // being made.
    jishaWall = Appjisha::create(main, rt::Stage::get(), main->domain, main->appID, MainShori::vNo,
                                 art.tryPicture(wallBackdrop), art.tryPicture(wallClose), art.tryPicture(wallTitle));
    jishaWall->setStopCallback([this](int) { unHideAllAds(); });
  }
  _stop_interAdMC();
  _stop_jishaZengamen();
  hideAllAds();
  if (jishaWall) jishaWall->_start();
}

void AdManager::_stop_jishaZengamen() {
  if (!jishaZengamen) return;
  // Dropped here, but kept alive until its own stop (and the hook) has run.
  const std::shared_ptr<Zengamen> clip = std::move(jishaZengamen);
  // A clip that is not started is dropped without its stop, so its hook does not run and nothing
  // is shown again.
  if (clip->isStart()) clip->call_zengamen_stop(0);
  if (clip->parent()) clip->parent()->removeChild(clip.get());
}

void AdManager::_stop_jishaWall() {
  if (!jishaWall) return;
  // The member is emptied first, so a nested stop from the hook finds no wall and returns at once,
  // while the local pointer keeps the clip alive to the end.
  const std::shared_ptr<Appjisha> clip = std::move(jishaWall);
  if (clip->isStart()) clip->call_stop(0);
  if (clip->parent()) clip->parent()->removeChild(clip.get());
}

// What the mediation controller is asked to do.
void AdManager::bannerShow() {
  logDebug("バナー表示");
  maxAd->showBanner();
}
void AdManager::bannerHide() {
  logDebug("バナー非表示");
  maxAd->hideBanner();
}
void AdManager::rectanShowAt(rt::Point center, double width) {
  logDebug("レクタングル表示 x:" + std::to_string(center.x) + " y:" + std::to_string(center.y) +
           " width:" + std::to_string(width));
  // The casts drop the fraction, so a centre of 320.7 is passed on as 320.
  maxAd->showMRec(width, static_cast<std::int32_t>(center.x), static_cast<std::int32_t>(center.y));
}
void AdManager::rectanHide() {
  logDebug("レクタングル非表示");
  maxAd->hideMRec();
}

void AdManager::setIDFA(const std::string& id) {
  // An unchanged identifier must stop here, because the controller answers each one by building
  // its SDK bridge anew. The optional lets a first identifier through whatever its text.
  if (idfa && *idfa == id) return;
  idfa = id;
  maxAd->setIDFA(id);
}
