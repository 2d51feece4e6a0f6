/*
 * Drives the mediation SDK through MaxExtension. The ad unit ids come from the API and the
 * advertising identifier from the coordinator; whichever arrives last starts the SDK, and its
 * initialised event creates the banner and rectangle hidden and begins loading both videos. Later
 * events are sorted by ad unit id into load results, rewards and endings. The interstitial and the
 * rewarded video share their load, retry and play code through two Video records told apart by
 * address, with one playing flag and type between them.
 */
#include "adverts/AppLovinMax.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "adverts/AdManager.h"
#include "adverts/MaxEvent.h"
#include "adverts/MaxExtension.h"
#include "adverts/VideoAdResult.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/MyUtil.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/UrlVariables.h"
#include "services/ApiHelper.h"

namespace {

std::string orNone(const std::optional<std::string>& s) { return s ? *s : "null"; }

}  // namespace

AppLovinMax::AppLovinMax(AdManager* owner, bool enableDebugLog, IFLogger* logger)
    : SystemBaseClass("AppLovinMax", enableDebugLog, logger), adManager(owner) {
  logInfo("AppLovinMax VERSION: " + std::string(VERSION) + " / Extension: " + MaxExtension::extensionVersion());
  supported = Device::isIos() || Device::isAndroid() || Device::isDesktop();
  if (!supported) {
    logWarning("この端末はサポートされていません。");
    return;
  }
  requestAdUnits();
}

AppLovinMax::~AppLovinMax() {
  // The timer callbacks capture this, so pending ones are cleared before the object goes; an id of
  // 0 means that no timer is set.
  for (rt::TimerId t : {interstitial.loadRetryTimer, rewarded.loadRetryTimer, rewardCallbackDelayTimer}) {
    if (t != 0) rt::clearTimer(t);
  }
  if (extension) extension->dispose();
}

// While this holds, a failed load is marked for onActivate instead of being retried on a timer.
bool AppLovinMax::suspended() const { return main && main->chudanFlg == 1; }

// --- ad unit ids ---

void AppLovinMax::requestAdUnits() {
  const std::string url =
      main ? MyUtil::apiUrl("/api_v1/get_max.php?app_id=" + std::to_string(main->appID)) : std::string();
  if (url.empty()) {
    logWarning("API サーバーが設定されていないため AdUnitId を取得しません。");
    return;
  }
  apiHelper = std::make_unique<ApiHelper>("AppLovinMax_API");
  apiHelper->setUrl(url, true, 10, 5);
  apiHelper->successHandler = [this](const std::string& response) { onAdUnits(response); };
  apiHelper->sendRequest();
}

void AppLovinMax::onAdUnits(const std::string& response) {
  // A status of -1 is let through to the body checks along with 200 to 299; a 404 or 503 is asked
  // again.
  const std::int32_t status = apiHelper->httpStatusCode;
  // An error page is no answer: asking again beats ending adverts for the run.
  if (status != -1 && (status < 200 || status > 299)) {
    logError("受信データが不正。リトライします。(HTTP " + std::to_string(status) + ")");
    apiHelper->retryRequest();
    return;
  }
  // An empty answer is final and is not asked again, unlike an undecodable one below.
  if (response.empty() || response == "&chd=0") {
    logWarning("取得データが空のため終了。");
    return;
  }
  rt::UrlVariables vars;
  try {
    vars = rt::UrlVariables::decode(response);
  } catch (const std::exception& e) {
    logError(std::string("受信データが不正。リトライします。\n") + e.what());
    apiHelper->retryRequest();
    return;
  }
  const bool ios = Device::isIos();
  const auto id = [&](const char* ios_key, const char* and_key) -> std::optional<std::string> {
    auto v = vars.get(ios ? ios_key : and_key);
    // An empty value counts as a missing one, so that advert kind stays unused while the others
    // still work.
    if (!v || v->empty()) return std::nullopt;
    return v;
  };
  rewarded.adUnitId = id("max_re_ios", "max_re_and");
  interstitial.adUnitId = id("max_in_ios", "max_in_and");
  adUnitIdBN = id("max_ban_ios", "max_ban_and");
  adUnitIdMR = id("max_rec_ios", "max_rec_and");
  // One id is enough to go on; checkReady later refuses the kinds that have none.
  if (!rewarded.adUnitId && !interstitial.adUnitId && !adUnitIdBN && !adUnitIdMR) {
    logWarning("AdUnitId が一つも含まれていないため終了。");
    return;
  }
  // The flag must be set before initSDK, which skips its work without it. If the identifier is
  // still missing, setIDFA calls initSDK again later.
  isCompletedApi = true;
  initSDK();
  apiHelper->dispose();
  apiHelper.reset();
}

void AppLovinMax::setIDFA(const std::string& id) {
  idfa = id;
  initSDK();
}

// --- the SDK ---

void AppLovinMax::initSDK() {
  logInfo("initSDK() @ IDFA:" + orNone(idfa) + " IS:" + orNone(interstitial.adUnitId) + " RV:" +
          orNone(rewarded.adUnitId) + " BN:" + orNone(adUnitIdBN) + " MR:" + orNone(adUnitIdMR));
  if (!supported) {
    logInfo("この端末はサポートされていません。");
    return;
  }
  if (!idfa) {
    logInfo("スキップ: IDFA を取得できていない。");
    return;
  }
  if (!isCompletedApi) {
    logInfo("スキップ: サーバーから AdUnitId を取得できていない。");
    return;
  }
  try {
    // A changed identifier comes through here with a bridge already running. The flag goes down
    // first, so checkReady refuses all use until the new bridge reports that it is initialised.
    isInitializedSDK = false;
    if (extension) {
      extension->dispose();
      extension.reset();
    }
    rt::Stage& stage = main && main->stage() ? *main->stage() : rt::Stage::get();
    extension = std::make_unique<MaxExtension>(stage);
    for (std::string_view name :
         {MaxEvent::DID_INITIALIZE_SDK, MaxEvent::DID_LOAD, MaxEvent::DID_FAIL_TO_LOAD, MaxEvent::DID_DISPLAY,
          MaxEvent::DID_CLICK, MaxEvent::DID_HIDE, MaxEvent::DID_FAIL_TO_DISPLAY, MaxEvent::DID_REWARD_USER,
          MaxEvent::DID_AD_EXPANDED, MaxEvent::DID_AD_COLLAPSED}) {
      extension->addEventListener(name, [this](rt::Event& e) { onEvent(static_cast<const MaxEvent&>(e)); }, 0, this);
    }
    logInfo("SDK 初期化開始...");
    extension->initialize(isEnabledDebugLog);
  } catch (const std::exception& e) {
    // After a failed start the bridge is dropped, so checkReady stays false and each advert call
    // ends in a warning.
    extension.reset();
    logError(std::string("SDK 初期化失敗:") + e.what());
  }
}

void AppLovinMax::onInitialized() {
  isInitializedSDK = true;
  if (isEnabledDebugLog) extension->enableCreativeDebugger();
  if (interstitial.adUnitId) {
    extension->initInterstitialAd(*interstitial.adUnitId);
    load(interstitial);
  }
  // A load can deliver its events inside the call, and their listeners may replace or drop the
  // bridge, so it is tested again before each further advert kind.
  if (rewarded.adUnitId && extension) {
    extension->initRewardedAd(*rewarded.adUnitId);
    load(rewarded);
  }
  if (adUnitIdBN && extension) {
    extension->createBanner(*adUnitIdBN, MaxAdViewPosition::BOTTOM_CENTER);
    // The banner is created hidden and appears only when a footer request meets a loaded banner or
    // showBanner is called.
    extension->hideBanner(*adUnitIdBN);
  }
  if (adUnitIdMR && extension) {
    extension->createMRec(*adUnitIdMR);
    extension->hideMRec(*adUnitIdMR);
  }
}

bool AppLovinMax::checkReady(const std::optional<std::string>& id) const {
  // A true answer is what allows callers to dereference both the bridge and the id, so it must be
  // asked first.
  return extension && isInitializedSDK && id.has_value();
}

bool AppLovinMax::bridgeHasLoaded(const Video& v) const {
  // The bridge must exist here; callers test it beforehand. Any record that is not the
  // interstitial is taken as the rewarded one.
  return &v == &interstitial ? extension->isReadyInterstitialAd() : extension->isReadyRewardedAd();
}

// --- loads ---

void AppLovinMax::load(Video& v) {
  if (!checkReady(v.adUnitId)) {
    logWarning(std::string(v.name) + "利用不可");
    return;
  }
  // Repeated calls are expected, since each readiness query may ask for a load. A loaded video, a
  // load under way or a waiting retry makes the call do nothing.
  if (bridgeHasLoaded(v) || v.isLoading || v.loadRetryTimer != 0) return;
  // A video of the same kind that is still playing blocks the load; endVideo asks for it once the
  // play is over.
  if (_isPlayingVideoAd && playingVideoAdType == v.type) return;
  v.isLoading = true;  // the simulator answers inside the call
  if (&v == &interstitial) extension->loadInterstitialAd();
  else extension->loadRewardedAd();
}

void AppLovinMax::loadResult(Video& v, bool success, const std::string& network) {
  v.isLoading = false;
  if (success) {
    v.loadRetryAttempt = 0;
    // A success ends the back-off, so the next failure starts again at the shortest delay.
    if (v.loadRetryTimer != 0) rt::clearTimer(std::exchange(v.loadRetryTimer, 0));
    return;
  }
  logError(std::string(&v == &interstitial ? "インステ動画" : "リワード動画") + "のロードに失敗した。(AdNetwork: " +
           network + ")");
  if (suspended()) {
    // A failure during a pause does not raise the attempt count; onActivate repeats the load.
    v.isSuspendedLoad = true;
    return;
  }
  ++v.loadRetryAttempt;
  // The delay doubles with each failure up to a ceiling: attempt 1 waits 2000 ms, attempt 3 waits
  // 8000 ms, and attempt 4 and later wait 16000 ms.
  const std::int64_t delay = (std::int64_t{1} << std::min(4, v.loadRetryAttempt)) * 1000;
  logInfo(std::string(v.name) + "の読み込み再試行. (試行回数:" + std::to_string(v.loadRetryAttempt) + ", 遅延:" +
          std::to_string(delay) + "ミリ秒)");
  if (v.loadRetryTimer != 0) rt::clearTimer(v.loadRetryTimer);
  v.loadRetryTimer = rt::setTimeout(delay, [this, &v] { retryFired(v); }, this);
}

void AppLovinMax::retryFired(Video& v) {
  // The id is cleared first because load returns early while a retry timer is recorded.
  v.loadRetryTimer = 0;
  if (extension && bridgeHasLoaded(v)) return;
  if (suspended()) {
    v.isSuspendedLoad = true;
    return;
  }
  load(v);
}

void AppLovinMax::onActivate() {
  SystemBaseClass::onActivate();
  // The ad unit request, while it is still held, gets the same resume notice.
  if (apiHelper) apiHelper->onActivate();
  for (Video* v : {&interstitial, &rewarded}) {
    if (!v->isSuspendedLoad) continue;
    // The mark is cleared before loading, since a load that fails inside the call may set it
    // again.
    v->isSuspendedLoad = false;
    load(*v);
  }
}

// --- readiness and plays ---

bool AppLovinMax::isReady(Video& v) {
  if (!checkReady(v.adUnitId)) {
    logWarning(std::string(v.name) + "利用不可");
    return false;
  }
  if (!bridgeHasLoaded(v)) {
    if (&v == &interstitial) logWarning("インステ在庫なし");
    else logDebug("リワード在庫なし");
    // Asking for readiness also restocks: the answer is false now, but a load is started for a
    // later query.
    load(v);
    return false;
  }
  return true;
}

bool AppLovinMax::isReadyInterstitial() { return isReady(interstitial); }
bool AppLovinMax::isReadyRewardedAd() { return isReady(rewarded); }

void AppLovinMax::play(Video& v) {
  const bool isInterstitial = &v == &interstitial;
  if (_isPlayingVideoAd) {
    logWarning("既に再生中のため再生不可");
    endVideo(std::string(VideoAdResult::FAILED));
    return;
  }
  if (!checkReady(v.adUnitId)) {
    logWarning(std::string(v.name) + "利用不可");
    return;
  }
  if (!bridgeHasLoaded(v)) {
    logWarning(isInterstitial ? "インステ在庫なし" : "リワード在庫なし");
    return;
  }
  // The type is recorded before the coordinator hears of the start, so that an ending can be
  // matched to its callback.
  playingVideoAdType = v.type;
  if (isInterstitial) adManager->willPlayInterstitialCallback();
  else adManager->willPlayRewardedAdCallback();
  // The reward flag belongs to one play, so what an earlier video left in it is wiped before this
  // one shows.
  isGiveReward = false;
  _isPlayingVideoAd = true;
  if (!extension) return;  // the pause's listeners dropped the SDK: nothing to show
  if (isInterstitial) {
    extension->showInterstitialAd();
  } else {
    // Taken before the show, so an ending reported inside that call can already be measured.
    // Interstitials are not timed.
    rewardStartTime = rt::getTimer();
    extension->showRewardedAd();
  }
}

void AppLovinMax::playInterstitial() { play(interstitial); }
void AppLovinMax::playRewardedAd() { play(rewarded); }

void AppLovinMax::endVideo(const std::string& result) {
  // The flag and type are cleared before the callback, which may start the next video. Because the
  // type is taken out, a second ending for the same play does nothing. The reload comes last, and
  // load itself refuses if the callback has begun another video of that kind.
  _isPlayingVideoAd = false;
  const auto type = std::exchange(playingVideoAdType, std::nullopt);
  if (type == AdType::INTERSTITIAL_VIDEO) {
    adManager->finishedInterstitialCallback(result);
    load(interstitial);
  } else if (type == AdType::REWORDED_VIDEO) {
    adManager->finishedRewardedAdCallback(result);
    load(rewarded);
  }
}

// --- events ---

void AppLovinMax::onEvent(const MaxEvent& e) {
  const std::string& id = e.adUnitID();
  const std::string& type = e.type();
  const bool isIS = interstitial.adUnitId && id == *interstitial.adUnitId;
  const bool isRV = rewarded.adUnitId && id == *rewarded.adUnitId;
  if (type == MaxEvent::DID_INITIALIZE_SDK) {
    logInfo("SDK 初期化完了");
    onInitialized();
    return;
  }
  if (type == MaxEvent::DID_LOAD || type == MaxEvent::DID_FAIL_TO_LOAD) {
    const bool success = type == MaxEvent::DID_LOAD;
    if (isIS) {
      loadResult(interstitial, success, e.adNetworkName());
    } else if (isRV) {
      loadResult(rewarded, success, e.adNetworkName());
    } else if (adUnitIdBN && id == *adUnitIdBN) {
      isLoadedBanner = success;
      if (!success) logError("バナーの読み込みに失敗した。(AdNetwork: " + e.adNetworkName() + ")");
      else if (adManager->isShownFooter()) showBanner();
    } else if (adUnitIdMR && id == *adUnitIdMR) {
      isLoadedMRec = success;
      if (!success) {
        logError("MRec の読み込みに失敗した。(AdNetwork: " + e.adNetworkName() + ")");
      } else if (adManager->isShownRectan()) {
        // The coordinator's in-page place, converted anew: a load before any show would
        // otherwise lay a full-width rectangle in the corner.
        const rt::Point c = adManager->rectanCenter();
        showMRec(adManager->rectanWidth(), static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y));
      }
    }
    return;
  }
  if (type == MaxEvent::DID_CLICK) {
    // A tap on a rewarded video counts as earning the reward, so its later hide reports
    // "finished".
    if (isRV) isGiveReward = true;
    else if (isIS) isGiveReward = false;
    adManager->tapVideoAdCallback();
    return;
  }
  if (type == MaxEvent::DID_REWARD_USER) {
    isGiveReward = true;
    return;
  }
  if (type == MaxEvent::DID_HIDE || type == MaxEvent::DID_FAIL_TO_DISPLAY) {
    // -1 means that no rewarded play is being timed. Reaching the limit exactly already grants the
    // reward, even if the SDK sent no reward event.
    if (rewardStartTime != -1 && rt::getTimer() - rewardStartTime >= FORCE_REWARDED_SEC * 1000) {
      isGiveReward = true;
      logInfo("再生開始から" + std::to_string(FORCE_REWARDED_SEC) + "秒経過していたのでリワード報酬を付与した。");
    }
    // Reset on each ending, so that a later interstitial is not measured against an old start.
    rewardStartTime = -1;
    if (type == MaxEvent::DID_HIDE) {
      if (isIS) {
        endVideo(std::string(VideoAdResult::FINISHED));
      } else if (isRV) {
        if (rewardCallbackDelayTimer != 0) rt::clearTimer(rewardCallbackDelayTimer);
        // The result is chosen when the timer fires, not now, so a reward event that arrives
        // within a second after the hide still turns "canceled" into "finished". The playing flag
        // stays set and the coordinator is not told of the end until then.
        rewardCallbackDelayTimer = rt::setTimeout(1000, [this] {
          rewardCallbackDelayTimer = 0;
          endVideo(std::string(isGiveReward ? VideoAdResult::FINISHED : VideoAdResult::CANCELED));
        }, this);
      }
    } else if (isIS || isRV) {
      // A failed display is reported without delay; a reward already granted still makes it
      // "finished".
      endVideo(std::string(isGiveReward ? VideoAdResult::FINISHED : VideoAdResult::FAILED));
    }
    return;
  }
  logDebug(type + " AdUnitID:" + id + " AdNetwork:" + e.adNetworkName());
}

// --- banner and rectangle ---

bool AppLovinMax::isReadyMRec() const { return checkReady(adUnitIdMR) && isLoadedMRec; }

void AppLovinMax::showBanner() {
  if (!checkReady(adUnitIdBN)) {
    logWarning("バナー利用不可");
    return;
  }
  extension->showBanner(*adUnitIdBN);
}

void AppLovinMax::hideBanner() {
  if (!checkReady(adUnitIdBN)) {
    logWarning("バナー利用不可");
    return;
  }
  extension->hideBanner(*adUnitIdBN);
}

void AppLovinMax::showMRec(double width, std::int32_t xIn, std::int32_t yIn) {
  if (!checkReady(adUnitIdMR)) {
    logWarning("MRec 利用不可");
    return;
  }
  const double displayWidth = main ? main->displayWidth : 640;
  // The width is passed on as a share of the display: 300 on a display 640 wide gives 0.46875.
  const double fraction = width / displayWidth;
  std::int64_t x = xIn, y = yIn;
  // Each step below is cut toward zero on its own, so merging steps could shift the result by a
  // unit.
  const auto cut = [](double v) { return static_cast<std::int64_t>(std::trunc(v)); };
  // The desktop's simulator places in stage units: there the conversion is the identity.
  if (Device::isIos()) {
    const rt::Stage& stage = main && main->stage() ? *main->stage() : rt::Stage::get();
    // The centre moves from stage to original display units and is then scaled. With an original
    // width of 640, a stage width of 768 and a scale of 2, x = 320 becomes 320 - 64 = 256 and then
    // 512.
    x = cut(x + (MainShori::originalDisplayWidth - stage.stageWidth()) / 2);
    y = cut(y + (MainShori::originalDisplayHeight - stage.stageHeight()) / 2);
    x = cut(x * MainShori::screenScale);
    y = cut(y * MainShori::screenScale);
  } else if (!Device::isDesktop()) {
    // Android scales first, adds the margin beside the scaled stage, then removes half the
    // difference between the screen and STAGE_WIDTH. With a scale of 1.5, a screen 1080 wide and a
    // Main stage 640 wide, x = 320 becomes 480 and then 540, from which (1080 - STAGE_WIDTH) / 2
    // is taken.
    const double s = MainShori::screenScale;
    x = cut(x * s);
    y = cut(y * s);
    x = cut(x + (MainShori::screenResolutionX - Main::stageWidth * s) / 2);
    y = cut(y + (MainShori::screenResolutionY - Main::stageHeight * s) / 2);
    x = cut(x - (MainShori::screenResolutionX - MainShori::STAGE_WIDTH) / 2);
    y = cut(y - (MainShori::screenResolutionY - MainShori::STAGE_HEIGHT) / 2);
  }
  pctMrecWidth = fraction;
  mrecCenterX = static_cast<std::int32_t>(x);
  mrecCenterY = static_cast<std::int32_t>(y);
  // The place is set before the show, so the rectangle does not appear at its former position
  // first.
  extension->updateMRecPosition(*adUnitIdMR, pctMrecWidth, mrecCenterX, mrecCenterY);
  if (extension) extension->showMRec(*adUnitIdMR);
}

void AppLovinMax::hideMRec() {
  if (!checkReady(adUnitIdMR)) {
    logWarning("MRec 利用不可");
    return;
  }
  extension->hideMRec(*adUnitIdMR);
}
