/*
 * Carries the game through start-up, suspension, resumption and exit. init() measures the stage,
 * has fitScreen() do the arithmetic, publishes the result through Main and the class-wide values,
 * then makes the platform services and registers the stage listeners. Runtime events and
 * app-initiated pauses end in the same deactivate() and activate(); the boolean argument tells
 * them apart. Main::chudanFlg makes a repeated call return early, and Main::fps carries the frame
 * rate from suspension to resumption. init() needs Main registered and on a stage.
 */
#include "framework/MainShori.h"

#include <cmath>
#include <cstdint>

#include "adverts/AdManager.h"
#include "framework/Loading.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/SceneController.h"
#include "framework/SoundMaster.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/Event.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/AppDescriptor.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/sound/SoundSystem.h"
#include "services/MyAnalytics.h"
#include "services/MyNotifications.h"
#include "services/MyOptIn.h"
#include "services/MyPushNotifications.h"
#include "services/MyShare.h"
#include "services/MyTenjin.h"

MainShori* MainShori::instance_ = nullptr;
bool MainShori::chudanSystemFlg = false;
bool MainShori::kuroobiFlg = false;
bool MainShori::USE_FILL_BLACK = false;
double MainShori::STAGE_WIDTH = 0;
double MainShori::STAGE_HEIGHT = 0;
double MainShori::originalDisplayWidth = 0;
double MainShori::originalDisplayHeight = 0;
double MainShori::screenScale = 0;
double MainShori::screenResolutionX = 0;
double MainShori::screenResolutionY = 0;
std::string MainShori::vNo;

namespace {

// Whole seconds since 1970, as the save key lastAppData keeps them.
std::int32_t nowSeconds() { return rt::toInt32(std::trunc(rt::wallTime() / 1000)); }

}  // namespace

MainShori::MainShori() : SystemBaseClass("MainShori") {
  if (instance_) return;
  instance_ = this;
  // A new run in the same process (the tests') starts from the class-wide start values.
  chudanSystemFlg = kuroobiFlg = false;
  // USE_FILL_BLACK is not reset here, so a value set before construction still reaches the
  // fitting.
  STAGE_WIDTH = STAGE_HEIGHT = originalDisplayWidth = originalDisplayHeight = 0;
  screenScale = screenResolutionX = screenResolutionY = 0;
  vNo.clear();
}

MainShori::~MainShori() {
  // Only the registered object clears the pointer; destroying an inert later one leaves the
  // instance in place.
  if (instance_ == this) instance_ = nullptr;
}

std::string MainShori::getRtmVerFromManifest() {
  const auto& d = rt::AppDescriptor::application();
  if (!d) return "0";
  // A namespace ending in "/33.1" gives "33.1"; one without a slash is returned whole, and one
  // ending in a slash gives an empty string.
  const std::size_t slash = d->xmlNamespace.rfind('/');
  return slash == std::string::npos ? d->xmlNamespace : d->xmlNamespace.substr(slash + 1);
}

std::string MainShori::getAppVerFromManifest() {
  const auto& d = rt::AppDescriptor::application();
  return d ? d->versionNumber : "";
}

std::string MainShori::banner(const std::string& word, bool fromSystem) const {
  const std::string rule(25, '_');
  return rule + " " + word + (fromSystem ? "(システム呼び出し)" : "") + " " + rule;
}

// --- start-up ---

void MainShori::init(bool enableDebugLog) {
  if (instance_ != this) return;
  main = Main::getInstance();
  if (enableDebugLog) setDebugLogEnabled();
  rt::Stage* stage = main ? main->stage() : nullptr;
  // Returning here leaves every service pointer null and no listener registered, which is why the
  // other methods test main and the services before using them.
  if (!main || !stage) {
    logError("init() @ アプリケーションオブジェクトがステージにありません。");
    return;
  }
  stage->setColor(0x000000);
  if (getFromDB("install", 0).toInt() == 0) setForDB("event_user_kubun", 1, true);
  vNo = getAppVerFromManifest();
  stage->setTouchPointInput(true);
  // iOS keeps the screen awake and plays ambient audio; the desktop runtime has neither setting.
  stage->setScaleMode(rt::ScaleMode::NoScale);
  // These two reads must stay between the two scale modes: without scaling the stage reports
  // device pixels, whereas fitToScreen() later needs the design size that show-all reports.
  STAGE_WIDTH = stage->stageWidth();
  STAGE_HEIGHT = stage->stageHeight();
  // Main derives its frame counts from this value after init() returns. The fraction is cut, so
  // 59.94 becomes 59.
  main->fps = static_cast<int>(std::trunc(stage->frameRate()));
  stage->setQuality("low");
  stage->setScaleMode(rt::ScaleMode::ShowAll);
  // On the desktop the screen is the window.
  if (Device::isDesktop()) {
    screenResolutionX = stage->screenWidth();
    screenResolutionY = stage->screenHeight();
  } else {
    screenResolutionX = rt::DeviceInfo::screenResolutionX();
    screenResolutionY = rt::DeviceInfo::screenResolutionY();
  }
  fitToScreen();

  tenjin = std::make_unique<MyTenjin>();
  tenjin->registerAppForAdNetworkAttribution();
  analytics = std::make_unique<MyAnalytics>();
  optIn = std::make_unique<MyOptIn>([this](const std::string& idfa) { idfaCompletionCallback(idfa); });
  share = std::make_unique<MyShare>();
  pushNotification = std::make_unique<MyPushNotifications>();
  pushNotification->initialize();
  notification = std::make_unique<MyNotifications>();

  // The save store listens on the same events around these (its priorities run before and after).
  stage->addEventListener(rt::events::ACTIVATE, [this](rt::Event&) { activate(false); }, 0, this);
  stage->addEventListener(rt::events::DEACTIVATE, [this](rt::Event&) { deactivate(false); }, 0, this);
  stage->addEventListener(rt::events::EXITING, [this](rt::Event&) { exit(); }, 0, this);
}

// Pure arithmetic that touches no shared state. For a 640 x 1120 design, a 1080 x 1920 screen is
// taller in shape (1.778 against 1.75), so the width stays 640 and the height becomes 1137; the
// scale is 1080 / 640 = 1.6875.
MainShori::Fit MainShori::fitScreen(double W, double H, double rX, double rY, bool desktop, int displayHeightMax,
                                    bool useFillBlack) {
  Fit f;
  f.displayWidth = static_cast<int>(W);
  f.displayHeight = static_cast<int>(H);
  // An unknown screen size (zero or less) keeps the design area and avoids dividing by zero.
  if (rX > 0 && rY > 0 && rY / rX != H / W) {
    if (rY / rX < H / W) {
      // A screen wider in shape keeps the full height and gains width: 1536 x 2048 gives 1120 *
      // 0.75 = 840 units.
      f.displayWidth = static_cast<int>(std::trunc(H * (rX / rY)));
    } else {
      f.displayHeight = static_cast<int>(std::trunc(W * (rY / rX)));
    }
  }
  f.originalDisplayWidth = f.displayWidth;
  f.originalDisplayHeight = f.displayHeight;
  // The scale follows the screen's real shape, so on the desktop it is taken before the design
  // area replaces the fit.
  auto scaleOf = [&](double w, double h) { return w > h ? rY / h : rX / w; };
  f.screenScale = scaleOf(f.displayWidth, f.displayHeight);
  if (desktop) {
    f.displayHeight = static_cast<int>(H);
    f.displayWidth = 640;
  }
  // On a 1080 x 2340 screen the height of 1386 is cut to 1270, while originalDisplayHeight keeps
  // 1386. The cap alone does not ask for bars; one of the two conditions below must hold as well.
  if (f.displayHeight > displayHeightMax) {
    f.displayHeight = displayHeightMax;
    f.kuroobi = useFillBlack || H == 960;
  }
  if (!desktop) f.screenScale = scaleOf(f.displayWidth, f.displayHeight);
  return f;
}

// Must run after init() has set show-all and the screen resolution. It only ever raises
// kuroobiFlg; the constructor is what lowers it.
void MainShori::fitToScreen() {
  rt::Stage* stage = main->stage();
  const Fit f = fitScreen(stage->stageWidth(), stage->stageHeight(), screenResolutionX, screenResolutionY,
                          Device::isDesktop(), main->displayHeightMax, USE_FILL_BLACK);
  main->displayWidth = f.displayWidth;
  main->displayHeight = f.displayHeight;
  originalDisplayWidth = f.originalDisplayWidth;
  originalDisplayHeight = f.originalDisplayHeight;
  screenScale = f.screenScale;
  if (f.kuroobi) {
    kuroobiFlg = true;
    logInfo("init() @ 黒帯を使用します。");
  }
}

// --- suspension ---

void MainShori::deactivate(bool fromSystem) {
  SystemBaseClass::onDeactivate();
  logDebug(banner("アプリ中断", fromSystem));
  // Set before the early return below, so an app-initiated pause that begins during a runtime
  // suspension is still recorded.
  if (fromSystem) chudanSystemFlg = true;
  if (!main) return;
  if (main->chudanFlg == 1) {
    logDebug("deactivate() @ すでに中断しているのでスキップ。");
    return;
  }
  main->chudanFlg = 1;
  if (main->so && main->so->data) {
    const std::int32_t secs = nowSeconds();
    // Flushed at once so the time survives if the process ends while suspended; rebootCheck()
    // measures the time away from it.
    main->so->data->set("lastAppData", secs);
    main->so->flush();
    logDebug("deactivate() @ lastAppData: " + std::to_string(secs));
  }
  if (main->myClickManager) main->myClickManager->moveTimerStopAll();
  if (main->sceneController) main->sceneController->_chudan();
  if (main->soundMaster) {
    main->soundMaster->chudanBGM();
    main->soundMaster->chudanSEAll();
  }
  if (main->adManager) main->adManager->hideAllAds();
  if (analytics) analytics->onDeactivate();
  if (tenjin) tenjin->onDeactivate();
  main->deactivateCallback();
  rt::SoundSystem::get().stopAll();
  // Dropping an earlier listener first keeps at most one registered, since soundCheck_ can hold a
  // single id.
  removeSoundCheck();
  soundCheck_ = main->addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { soundCheckLoop(); }, 0, this);
  if (rt::Stage* stage = main->stage()) {
    // The rate has to be read before it is set to 0, because activate() restores it from
    // main->fps. The chudanFlg check above also keeps a second call from storing 0.
    main->fps = static_cast<int>(std::trunc(stage->frameRate()));
    stage->setFrameRate(0);
  }
}

// Runs on any frame event that still arrives during suspension and silences sound started since
// the last one.
void MainShori::soundCheckLoop() {
  logDebug("エンターフレーム15分で回る");
  rt::SoundSystem::get().stopAll();
}

// An id of 0 means no listener, so calling this repeatedly does no harm.
void MainShori::removeSoundCheck() {
  if (soundCheck_ != 0 && main) main->removeEventListener(soundCheck_);
  soundCheck_ = 0;
}

// --- resumption ---

void MainShori::activate(bool fromSystem) {
  SystemBaseClass::onActivate();
  logDebug(banner("アプリ復帰", fromSystem));
  // When the runtime regains focus during an app-initiated pause, the game stays suspended until
  // activate(true) is called.
  if (chudanSystemFlg && !fromSystem) {
    logDebug("activate() @ システム中断中なのでスキップ。");
    return;
  }
  if (!main || main->chudanFlg == 0) {
    logDebug("activate() @ 中断していないためスキップ。");
    return;
  }
  main->chudanFlg = 0;
  removeSoundCheck();
  if (rt::Stage* stage = main->stage()) stage->setFrameRate(main->fps);
  main->activateCallback();
  if (pushNotification) pushNotification->checkAuthStatusUpdate();
  if (notification) notification->cancelReservedNotifications();
  if (analytics) analytics->onActivate();
  if (tenjin) tenjin->onActivate();
  if (main->soundMaster) {
    main->soundMaster->rePlayBGM();
    main->soundMaster->rePlaySEAll();
  }
  if (main->adManager) {
    main->adManager->onActivate();
    main->adManager->unHideAllAds();
  }
  if (main->sceneController) main->sceneController->_active();
  // A reboot leaves before the interstitial. Skipping the flag reset at the end is harmless there,
  // as rebootCheck() refuses while chudanSystemFlg is set.
  if (rebootCheck()) {
    reboot(main);
    return;
  }
  showInterAd();
  // Cleared last on purpose: rebootCheck() and showInterAd() both read the flag, and clearing it
  // sooner would let a long app-initiated pause end in a reboot or an advert.
  if (fromSystem) chudanSystemFlg = false;
}

bool MainShori::rebootCheck() {
  if (chudanSystemFlg) return false;
  const std::int32_t now = nowSeconds();
  const std::int32_t last = getFromDB("lastAppData", 0).toInt();
  // Widened to 64 bits so the subtraction cannot overflow. If the clock was set back the result is
  // negative and no reboot follows.
  const std::int64_t away = static_cast<std::int64_t>(now) - last;
  logDebug("checkReboot() @ Now: " + std::to_string(now));
  logDebug("checkReboot() @ lastAppData: " + std::to_string(last));
  logDebug("checkReboot() @ 前回中断時からの経過秒数: " + std::to_string(away));
  if (last == 0) return false;
  // With 15 minutes the limit is 900 s: 899 s away resumes the scene, 900 s restarts.
  return away >= static_cast<std::int64_t>(main->rebootMinutes) * 60;
}

void MainShori::reboot(Main* app) {
  logDebug(banner("ゲーム再起動", false));
  if (!app) return;
  app->rebootCallback();
  // Cleared so that the runtime's next activate event is not ignored after the restart.
  chudanSystemFlg = false;
  if (app->adManager) {
    app->adManager->closeAllAdsAndJisha();
    app->adManager->reset();
  }
  if (app->soundMaster) {
    app->soundMaster->stopBGM();
    app->soundMaster->stopSEAll();
  }
  if (app->sceneController) app->sceneController->toScene(app->titleSceneClass);
}

void MainShori::showInterAd() {
  if (chudanSystemFlg || !optIn || !optIn->optInCompleted()) return;
  AdManager* ads = main->adManager.get();
  if (!ads || !ads->getChudanFukkiOn() || !ads->isReadyInterAdRectan() || ads->_is_disp_jishaZengamen()) return;
  SceneController* scenes = main->sceneController.get();
  // A visible loading cover means a scene change is under way, so no advert is put over it.
  if (scenes && scenes->loading && scenes->loading->isShown()) return;
  logDebug("showInterAd() @ 中断復帰で静止インステ表示します。");
  ads->_start_interAdMC("Chudan");
  if (scenes) scenes->blackObiDisplay();
}

// --- the end ---

void MainShori::exit() {
  logDebug(banner("アプリ終了", false) + " ");
  SystemBaseClass::exit();
  if (notification) notification->dispose();
  if (Main* app = Main::getInstance()) app->exitCallback();
  // The runtime ends the process itself once the exiting event has been dispatched.
}

void MainShori::_chudan(Main*, bool) {
  if (instance_) instance_->deactivate();
}

void MainShori::_active(Main*, int) {
  if (instance_) instance_->activate();
}

void MainShori::idfaCompletionCallback(const std::string& idfa) {
  if (tenjin) tenjin->setIDFA(idfa);
  // Main makes adManager only after init() returns, so it can still be null when an identifier
  // arrives.
  if (main && main->adManager) main->adManager->setIDFA(idfa);
}
