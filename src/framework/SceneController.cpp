/*
 * Moves the game from one scene to another under a loading cover, dropping the old scene, holding
 * it, or returning to a held one. A request arranges the scene pointers, tells the outgoing side,
 * and ends in commonStart, which puts up the cover and attaches the per-frame fpsCheck. Once the
 * cover has closed, that handler swaps the scenes, waits for a steady frame rate, may show an
 * interstitial, and lets endChange lift the cover and start the target. commonStart clears
 * is_start and endChange sets it. showInterNow borrows the same cover without changing scenes.
 */
#include "framework/SceneController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "adverts/AdManager.h"
#include "adverts/InterAdType.h"
#include "framework/IFScene.h"
#include "framework/Loading.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/MyClickManager.h"
#include "framework/SceneClass.h"
#include "framework/SoundMaster.h"
#include "framework/quillkit/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/PictureCache.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"
#include "savedata/DataIkouPop.h"
#include "savedata/MySqlLite.h"
#include "services/MyOptIn.h"

namespace {

constexpr int kEmptySteps = 500;  // the most children one container loop takes

const std::string kSceneChange(InterAdType::SceneChange);

}  // namespace

SceneController::SceneController(Main* main, AdManager* adManager, InterAdCheck interAdCheckCallback)
    : main(main), adManager(adManager), interAdCheckCallback(std::move(interAdCheckCallback)) {
  setName("sceneController");
  loading = std::make_shared<Loading>();
  loading->changeToLoading();
  blackObiDisplay();
  // Only the SQLite store backs up its database and migrates.
  if (main && dynamic_cast<MySqlLite*>(main->so.get())) so_sql = MySqlLite::getInstance().get();
}

SceneController::~SceneController() = default;

void SceneController::trace(const std::string& text) const {
  if (USE_TRACE_FLG) Log::logInfo("SceneController", text);
}

void SceneController::raiseOnRoot(rt::DisplayObject* obj) {
  if (obj && obj->parent() == main) main->raiseToTop(obj);
}

// --- settings ---

void SceneController::set_fps_ok_per(int per) { def_fps_ok_per = per / 100.0; }
void SceneController::set_fps_ok_sec(double sec) { def_fps_ok_sec = sec; }
// Percent to fraction: 80 is kept as 0.8. Zero counts as not set, as commonStart then takes the
// default.
void SceneController::onetime_set_fps_ok_per(int per) { onetime_fps_ok_per = per / 100.0; }
void SceneController::onetime_set_fps_ok_sec(double sec) { onetime_fps_ok_sec = sec; }
void SceneController::set_scene_change_dispose(bool flag) { disposeFlg = flag; }

void SceneController::set_debug_on(double x, double y) {
  debug = true;
  if (statsmc) return;
  statsmc = std::make_shared<rt::TextField>();
  rt::TextFormat f;
  f.size = 22;
  f.color = 0xFFFFFF;
  f.outlineWidth = 3;
  f.outlineColor = 0x3A3A4A;
  statsmc->setFormat(f);
  statsmc->setWidth(260);
  statsmc->setHeight(40);
  statsmc->setX(x);
  statsmc->setY(y);
  statsmc->setMouseEnabled(false);
  statsSince_ = rt::getTimer();
  statsmc->addEventListener(
      rt::events::ENTER_FRAME,
      [this](rt::Event&) {
        ++statsFrames_;
        const std::int64_t now = rt::getTimer();
        // Refreshes about once a second and divides by the time really elapsed: 61 frames in 1016
        // ms give 61000 / 1016 = 60 in whole numbers.
        if (now - statsSince_ < 1000) return;
        statsmc->setText("FPS " + std::to_string(statsFrames_ * 1000 / (now - statsSince_)) + " / " +
                         std::to_string(main->fps) + "  clips " + std::to_string(rt::MovieClip::liveClipCount()));
        statsFrames_ = 0;
        statsSince_ = now;
      },
      0, this);
  main->addChild(statsmc);
}

// --- registry and queries ---

void SceneController::registScence(const SceneClass* sceneClass) { sceneArr.push_back(sceneClass); }

const SceneClass* SceneController::getStartClass() const { return is_start ? targetClass : nullptr; }

IFScene* SceneController::getStartScene() const { return is_start ? targetScene.get() : nullptr; }

const SceneClass* SceneController::getBeforeClass() const { return taikiClass ? taikiClass : beforeClass; }

IFScene* SceneController::getParentScene(const rt::DisplayObject* obj) const {
  if (!targetClass || std::find(sceneArr.begin(), sceneArr.end(), targetClass) == sceneArr.end()) return nullptr;
  for (const rt::DisplayObject* p = obj ? obj->parent() : nullptr; p; p = p->parent()) {
    if (targetClass->isClassOf(*p)) return dynamic_cast<IFScene*>(const_cast<rt::DisplayObject*>(p));
  }
  return nullptr;
}

// --- starting a change ---

void SceneController::toScene(const SceneClass* sceneClass, rt::Value) {
  changeDiv = ChangeDiv::Plain;
  // targetScene is empty while a change to a new scene still awaits its swap. beforeScene then
  // keeps the scene that is really leaving, and its _remove is not called a second time.
  if (targetScene) {
    // A return from hold that has not reached its swap is still leaving a scene: it goes too.
    if (beforeScene) droppedScenes_.push_back(std::move(beforeScene));
    beforeScene = targetScene;
    beforeClass = targetClass;
    beforeScene->_remove();
  }
  if (taikiScene) taikiScene->_remove();
  if (taikiScene2) taikiScene2->_remove();
  targetClass = sceneClass;
  targetScene.reset();
  trace("toScene() @ シーン変更開始: " + SceneClass::printedName(sceneClass));
  commonStart();
}

void SceneController::addScene(const SceneClass* sceneClass, rt::Value) {
  if (taikiScene2) throw std::runtime_error("★ERROR:addSceneは二回まで！！！");
  changeDiv = ChangeDiv::IntoHold;
  if (taikiScene) {
    // The earlier held scene moves back one place: with A held and B running, adding C leaves A in
    // taikiScene2 and B in taikiScene.
    taikiScene2 = std::exchange(taikiScene, nullptr);
    taikiClass2 = std::exchange(taikiClass, nullptr);
  }
  if (targetScene) {
    taikiScene = targetScene;
    taikiClass = targetClass;
    taikiScene->_taiki();
  }
  beforeClass = targetClass;
  targetClass = sceneClass;
  targetScene.reset();
  trace("addScene() @ 待機してシーン変更: " + SceneClass::printedName(sceneClass));
  commonStart();
}

void SceneController::toTaikiFukki(rt::Value) {
  // Only from a live scene back to a held one.
  if (!targetScene || !taikiScene) return;
  changeDiv = ChangeDiv::BackFromHold;
  beforeScene = targetScene;
  beforeClass = targetClass;
  beforeScene->_remove();
  // The inner exchange runs first, moving the older held scene up one place while the newer one
  // becomes the target. With A in taikiScene2 and B in taikiScene, B returns and A stays held.
  targetScene = std::exchange(taikiScene, std::exchange(taikiScene2, nullptr));
  targetClass = std::exchange(taikiClass, std::exchange(taikiClass2, nullptr));
  trace("toTaikiFukki() @ 待機シーンへ復帰: " + SceneClass::printedName(targetClass));
  commonStart();
}

void SceneController::toTaikiAndTaikiFukki(rt::Value) {
  if (!targetScene || !taikiScene2) return;
  changeDiv = ChangeDiv::BackFromHold;
  beforeScene = targetScene;
  beforeClass = targetClass;
  beforeScene->_remove();
  if (taikiScene) {
    taikiScene->_remove();
    // The skipped scene is parked until swapScenes deletes it, so its teardown happens behind the
    // cover.
    droppedScenes_.push_back(std::exchange(taikiScene, nullptr));
  }
  taikiClass = nullptr;
  targetScene = std::exchange(taikiScene2, nullptr);
  targetClass = std::exchange(taikiClass2, nullptr);
  trace("toTaikiAndTaikiFukki() @ 二つ前の待機シーンへ復帰: " + SceneClass::printedName(targetClass));
  commonStart();
}

// The scene pointers and classes must be set before this call, because the advert check reads
// beforeClass and targetClass. It also serves a change begun over an unfinished one, so the gate's
// counters and clocks and the swap flag start again here.
void SceneController::commonStart() {
  cm_disp_checkFlg = true;
  currentInterEventTag = kSceneChange;
  is_start = false;
  if (beforeClass) adManager->addSceneChangeCnt();
  showInterFlg = false;
  if (interAdCheckCallback && interAdCheckCallback(beforeClass, targetClass)) showInterFlg = cm_hairimasu_check();
  adManager->closeAllAdsAndJisha();

  const std::int64_t now = rt::getTimer();
  fpsCheckTime = now;
  fpsCnt = 0;
  use_fps_ok_per = onetime_fps_ok_per > 0 ? onetime_fps_ok_per : def_fps_ok_per;
  use_fps_ok_sec = onetime_fps_ok_sec > 0 ? onetime_fps_ok_sec : def_fps_ok_sec;
  waitStart_ = now;
  pausedMs_ = 0;
  if (chudanAt_ >= 0) chudanAt_ = now;
  swapped_ = false;
  // A restarted change decides its interstitial afresh.
  inter_hairu_flg = InterHairu::Idle;
  inter_hairu_cnt = 0;
  // A restarted change keeps the listener it has; a second one would count each frame twice.
  if (driver_ == 0) driver_ = addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { fpsCheck(); }, 0, this);
  fps_ok_flg = false;

  if (showInterFlg) loading->changeToPreInter();
  else loading->changeToLoading();
  main->addChild(loading);
  main->raiseToTop(loading.get());
  loading->startFadeOut();
  if (main->soundMaster) main->soundMaster->sm->no_play_del_all();
  blackObiDisplay();
}

void SceneController::detachDriver() {
  if (driver_ != 0) removeEventListener(driver_);
  driver_ = 0;
}

// --- the driver ---

void SceneController::fpsCheck() {
  if (main->chudanFlg == 1) return;
  ++fpsCnt;
  if (!swapped_) {
    if (loading->currentFrame() < BaseLoading::kSwapFrame) return;
    // Also when a frame was skipped past the swap frame: the swap happens once per change.
    swapped_ = true;
    swapScenes();
  }
  if (!fps_ok_flg) {
    // Passing the gate ends this frame's work, so the advert and endChange wait for the next frame
    // at the earliest.
    gatePassed();
    return;
  }
  if (adManager->_is_disp_interAdMC() || adManager->isPlayingInterstitial()) {
    loading->keepFadeOut();
    return;
  }
  if (showInterFlg) {
    if (inter_hairu_flg == InterHairu::Idle) {
      inter_hairu_flg = InterHairu::ShowingCover;
      inter_hairu_cnt = 0;
      return;
    }
    if (inter_hairu_flg == InterHairu::ShowingCover) {
      // At 30 fps the cover stands for 12 counted frames (30 / 2.5) before the advert is tried.
      if (++inter_hairu_cnt >= main->fps / 2.5) inter_hairu_flg = InterHairu::Due;
      return;
    }
    if (cm_disp_checkFlg) {
      // Cleared before the attempt, so one change tries a single time. When the advert has ended,
      // or none could start, control falls through to endChange.
      cm_disp_checkFlg = false;
      if (cm_disp_start()) {
        loading->keepFadeOut();
        return;
      }
    }
  }
  endChange();
}

void SceneController::deleteScene(const std::shared_ptr<IFScene>& scene) {
  if (!scene) return;
  auto obj = SceneClass::displayOf(scene);
  // The scene's own cleanup runs first, while its children are still in place; deepEmpty then
  // takes apart what is left.
  scene->_delete();
  if (main->myClickManager) main->myClickManager->removeEventListenerAll(obj.get());
  if (autoDelFlg && obj) deepEmpty(*obj);
  // Held scenes are off the display root already, except one put on hold by a change that never
  // reached its swap: whatever is deleted leaves the display list.
  if (obj && obj->parent()) obj->parent()->removeChild(obj.get());
}

// The whole swap happens in one frame under the closed cover. Outgoing scenes are deleted before a
// new target is built, so the two need not be in memory together. Near the end the cover, the bars
// and the debug counter are raised in that order, which leaves the counter in front of the other
// two.
void SceneController::swapScenes() {
  trace("fpsCheck() @ カバーの下でシーン入れ替え");
  // The old side goes.
  if (beforeScene) deleteScene(std::exchange(beforeScene, nullptr));
  for (auto& s : droppedScenes_) deleteScene(s);
  droppedScenes_.clear();
  if (changeDiv == ChangeDiv::Plain) {
    deleteScene(std::exchange(taikiScene, nullptr));
    deleteScene(std::exchange(taikiScene2, nullptr));
    taikiClass = taikiClass2 = nullptr;
  } else if (changeDiv == ChangeDiv::IntoHold) {
    if (auto held = SceneClass::displayOf(taikiScene); held && held->parent()) held->parent()->removeChild(held.get());
  }

  // The target comes.
  if (changeDiv == ChangeDiv::BackFromHold) {
    if (auto obj = SceneClass::displayOf(targetScene)) main->addChild(obj);
    blackObiDisplay();
  } else {
    // The class must have gone through registScence by now; a null class fails the same test.
    // is_start stays false after the throw.
    const bool registered =
        targetClass && std::find(sceneArr.begin(), sceneArr.end(), targetClass) != sceneArr.end();
    if (!registered) {
      // The screen stays covered and the controller idle until the next toScene.
      detachDriver();
      loading->keepFadeOut();
      throw std::runtime_error("★ERROR:" + SceneClass::printedName(targetClass) +
                               "はシーンコントローラーに登録されていません！！");
    }
    if (firstLoadFlg == 0) {
      firstLoadFlg = 1;
      main->appStartCallback();
    }
    targetScene = targetClass->create();
    main->addChild(SceneClass::displayOf(targetScene));
    blackObiDisplay();
  }

  decodeTargetArt();
  // The SQLite store backs its database up here; the file store has nothing to do.
  if (so_sql) so_sql->backupEXE();
  raiseOnRoot(loading.get());
  blackObiDisplay();
  loading->keepFadeOut();
  if (adManager->_is_disp_interAdMC()) adManager->interAdKeepTop();
  if (beforeClass && beforeClass == main->titleSceneClass && main->mainShori && main->mainShori->optIn) {
    main->mainShori->optIn->call();
  }
  if (debug && statsmc) raiseOnRoot(statsmc.get());
}

// Passes when enough frames came quickly enough. At 30 fps with 0.5 s and 0.8, the threshold is
// trunc(15) * 0.8 = 12 frames, which must arrive within 500 ms; a slower run starts a new window.
// After kGateBoundMs of waiting, suspensions left out, it passes anyway, so a slow device still
// gets its scene.
bool SceneController::gatePassed() {
  const std::int64_t now = rt::getTimer();
  const std::int64_t waited = now - waitStart_ - pausedMs_;
  if (waited >= kGateBoundMs) {
    fps_ok_flg = true;
    trace("fpsCheck() @ " + std::to_string(kGateBoundMs) + " ms 待ったので FPS チェックを通します。");
    return true;
  }
  const double threshold = std::trunc(main->fps * use_fps_ok_sec) * use_fps_ok_per;
  if (fpsCnt < threshold) return false;
  if (static_cast<double>(now - fpsCheckTime) <= 1000 * use_fps_ok_sec) {
    fps_ok_flg = true;
    trace("fpsCheck() @ FPS チェック通過: " + std::to_string(fpsCnt) + " フレーム / " +
          std::to_string(now - fpsCheckTime) + " ms");
    return true;
  }
  fpsCnt = 0;
  fpsCheckTime = now;
  return false;
}

void SceneController::endChange() {
  inter_hairu_flg = InterHairu::Idle;
  inter_hairu_cnt = 0;
  // The callback may come after the controller is gone, so life is checked before this is used.
  loading->startFadeIn([this, life = rt::OwnerRef(this)] {
    if (life.alive()) loadingFinishedCallback();
  });
  // Detached before the scene's start call: a scene that asks for another change from _start gets
  // a fresh driver, which a later detach would remove.
  detachDriver();
  // A pending export asks for the pop-up only where it can be cancelled: on the SQLite store (the
  // file store never answers a migration request, so its pop-up could never be left).
  const bool ikou = main->so && (main->so->torikomiSaikidou || (so_sql && main->so->data->get("dataikou").toInt() == 1));
  if (ikou) DataIkouPop::show();
  else DataIkouPop::close();
  // Set before _start or _fukki, so the scene already finds itself through getStartScene, and a
  // change it requests there can set the flag back to false.
  is_start = true;
  trace("fpsCheck() @ シーン開始: " + SceneClass::printedName(targetClass));
  const auto target = targetScene;  // alive through the call, whatever it asks of the controller
  if (changeDiv == ChangeDiv::BackFromHold) target->_fukki();
  else target->_start();
  onetime_fps_ok_per = 0;
  onetime_fps_ok_sec = 0;
}

// Loads the target's pictures while the cover still hides any delay. The scene's own symbol goes
// first, then those it names through artShownLater. coverPictures_ keeps the pictures referenced
// until loadingFinishedCallback, so they stay in memory until the cover is up.
void SceneController::decodeTargetArt() {
  coverPictures_.clear();
  auto obj = SceneClass::displayOf(targetScene);
  if (!obj) return;
  std::vector<std::string> symbols = targetScene->artShownLater();
  if (auto* clip = dynamic_cast<rt::MovieClip*>(obj.get()); clip && clip->symbol()) {
    symbols.insert(symbols.begin(), clip->symbol()->name);
  }
  const auto& library = rt::ArtLibrary::get();
  for (const std::string& symbol : symbols) {
    for (const std::string& name : library.picturesUnder(symbol)) {
      if (auto picture = library.tryPicture(name)) {
        rt::Renderer::get().prepare(*picture);  // its enlarged copy, in a window above design size
        coverPictures_.push_back(std::move(picture));
      }
    }
  }
}

// Ends both uses of the cover, the scene change and showInterNow; the latter hid the adverts,
// which come back here.
void SceneController::loadingFinishedCallback() {
  trace("loadingFinishedCallback() @ カバーが上がりました");
  // The scene holds what it shows; the rest stays in the picture cache while the budget allows.
  coverPictures_.clear();
  adManager->unHideAllAds();
}

// --- the scene-change interstitial ---

bool SceneController::cm_hairimasu_check() {
  if (adManager->isSinsaMode() || adManager->isNoAdMode()) return false;
  if (adManager->_is_disp_interAdMC()) return false;
  if (adManager->isReadyInterstitial()) return true;
  return adManager->isReadyInterAdRectan();
}

// True means an advert was started and the caller must wait for it to end under the cover. The
// interstitial is preferred, and the rectan advert is the fallback.
bool SceneController::cm_disp_start() {
  if (adManager->isReadyInterstitial()) {
    // Taking the tag empties the member, so a tag is spent with one showing.
    const std::string tag = std::exchange(currentInterEventTag, std::string());
    adManager->playInterstitial(
        tag, [this, life = rt::OwnerRef(this)](const std::string& r) {
          if (life.alive()) interstitialFinishedCallback(r);
        },
        kSceneChange);
    return true;
  }
  if (adManager->isReadyInterAdRectan()) return adManager->_start_interAdMC(kSceneChange);
  return false;
}

void SceneController::interstitialFinishedCallback(const std::string& result) {
  trace("interstitialFinishedCallback() @ " + result);
  // When the interstitial could not be shown, the rectan advert may take its place, and the end
  // callback is then not called from here. Only another result resets the condition.
  if (result == "failed" || result == "timeout") {
    if (adManager->isReadyInterAdRectan()) adManager->_start_interAdMC(kSceneChange);
    else adManager->callInterAdEndCallback();
  } else {
    adManager->callInterAdEndCallback();
    adManager->resetInterAdCondition();
  }
}

// Shows an interstitial in the middle of a scene. It returns without effect when a change or
// another such run is under way, or when no advert is ready, so callers cannot count on one
// appearing.
void SceneController::showInterNow(const std::string& eventName) {
  // A scene change has the cover already; its own interstitial decision stands.
  if (isChanging() || interNowLoop_ != 0) return;
  if (!cm_hairimasu_check()) return;
  cm_disp_checkFlg = true;
  currentInterEventTag = eventName;
  inter_hairu_flg = InterHairu::Idle;
  inter_hairu_cnt = 0;
  loading->changeToShowInterNow();
  main->addChild(loading);
  main->raiseToTop(loading.get());
  adManager->hideAllAds();
  loading->startFadeOut();
  interNowLoop_ = addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { showInterNowLoop(); }, 0, this);
}

void SceneController::showInterNowLoop() {
  if (main->chudanFlg == 1) return;
  const int f = loading->currentFrame();
  if (f < BaseLoading::kSwapFrame) return;
  if (f != BaseLoading::kHoldFrame) {
    raiseOnRoot(loading.get());
    loading->keepFadeOut();
  }
  if (adManager->_is_disp_interAdMC() || adManager->isPlayingInterstitial()) return;
  if (inter_hairu_flg == InterHairu::Idle) {
    inter_hairu_flg = InterHairu::ShowingCover;
    inter_hairu_cnt = 0;
  }
  if (inter_hairu_flg == InterHairu::ShowingCover) {
    // The cover stands longer here than in a scene change: 30 / 1.2 = 25 frames at 30 fps, against
    // 12.
    if (++inter_hairu_cnt < main->fps / 1.2) return;
    inter_hairu_flg = InterHairu::Due;
  }
  if (cm_disp_checkFlg) {
    cm_disp_checkFlg = false;
    // The loop stays attached while the advert plays; once it is gone, cm_disp_checkFlg is already
    // false and the next frame goes on to the fade-in.
    if (cm_disp_start()) return;
  }
  inter_hairu_flg = InterHairu::Idle;
  inter_hairu_cnt = 0;
  loading->startFadeIn([this, life = rt::OwnerRef(this)] {
    if (life.alive()) loadingFinishedCallback();
  });
  removeEventListener(interNowLoop_);
  interNowLoop_ = 0;
}

// --- suspension relay ---

void SceneController::_chudan() {
  // A repeated suspension keeps the first time, so the whole pause is counted. It is recorded with
  // no scene running too, because gatePassed subtracts it from the wait.
  if (chudanAt_ < 0) chudanAt_ = rt::getTimer();
  if (!is_start || !targetScene) return;
  chudanScene = targetScene;
  try {
    targetScene->_chudan();
  } catch (const std::exception& e) {
    // A scene's failure to save is its own; the suspension goes on.
    Log::logError("SceneController", "_chudan() @ " + SceneClass::printedName(targetClass) + ": " + e.what());
  } catch (...) {
    Log::logError("SceneController", "_chudan() @ " + SceneClass::printedName(targetClass) + " threw");
  }
}

void SceneController::_active() {
  if (chudanAt_ >= 0) {
    pausedMs_ += rt::getTimer() - chudanAt_;
    chudanAt_ = -1;
  }
  // Only the scene that last received _chudan gets _active; lock() gives null if that scene is
  // gone.
  if (!is_start || !targetScene || chudanScene.lock() != targetScene) return;
  try {
    targetScene->_active();
  } catch (const std::exception& e) {
    Log::logError("SceneController", "_active() @ " + SceneClass::printedName(targetClass) + ": " + e.what());
  } catch (...) {
    Log::logError("SceneController", "_active() @ " + SceneClass::printedName(targetClass) + " threw");
  }
}

// --- black bars and deep emptying ---

void SceneController::blackObiDisplay() {
  if (!MainShori::kuroobiFlg) return;
  // With a screen 200 taller than the design, offset is 100: the top bar spans y -249 to -99 and
  // the bottom one starts 99 below the design area, each overlapping the visible edge by 1 so that
  // no gap shows.
  const int offset = static_cast<int>(std::trunc((main->displayHeight - Main::stageHeight) / 2.0));
  // The bars are made once; later calls only raise them again, which a newly added scene makes
  // necessary.
  if (blackMCAddFlg == 0) {
    blackMCAddFlg = 1;
    const std::uint32_t colour = blackTest == 1 ? 0xFFCCFF00 : 0xFF000000;
    auto bar = [&](std::shared_ptr<rt::BitmapData>& pic, double y) {
      pic = std::make_shared<rt::BitmapData>(50, 50, false, colour);
      auto mc = std::make_shared<rt::Sprite>();
      mc->addChild(std::make_shared<rt::Bitmap>(pic));
      mc->setWidth(640);
      mc->setHeight(150);
      mc->setX(0);
      mc->setY(y);
      mc->setMouseEnabled(false);
      main->addChild(mc);
      return mc;
    };
    blackTopMC = bar(blackTopB, -offset - 149);
    blackBottomMC = bar(blackBottomB, Main::stageHeight + offset - 1);
  }
  raiseOnRoot(blackTopMC.get());
  raiseOnRoot(blackBottomMC.get());
}

// Takes a display tree apart from the leaves up, stopping clips and letting go of pictures on the
// way. Standard exceptions are caught at each level, so one failing child does not stop the work
// on its siblings.
void SceneController::deepEmpty(rt::DisplayObject& obj) {
  try {
    if (auto* clip = dynamic_cast<rt::MovieClip*>(&obj)) clip->stop();
    if (auto* box = dynamic_cast<rt::DisplayObjectContainer*>(&obj)) {
      int steps = 0;
      while (box->numChildren() > 0) {
        // A null child is skipped without being removed, so this count is also what ends the loop
        // in that case.
        if (++steps > kEmptySteps) {
          Log::logWarning("SceneController", "deepEmpty() @ 子が多すぎるため途中でやめます: " + obj.name());
          break;
        }
        // Index 0 each time, since removal moves the rest down; the local pointer keeps the child
        // alive through the recursion.
        auto child = box->childAt(0);
        if (!child) continue;
        deepEmpty(*child);
        box->removeChild(child.get());
      }
    } else if (auto* bmp = dynamic_cast<rt::Bitmap*>(&obj)) {
      // The art library's pictures are shared with every caller (and the next scene): they are
      // let go, not disposed.
      if (const auto& pic = bmp->bitmapData(); disposeFlg && pic && !rt::PictureCache::get().keeps(pic.get())) {
        pic->dispose();
      }
      bmp->setBitmapData(nullptr);
    }
    if (auto* p = obj.parent()) p->removeChild(&obj);
  } catch (const std::exception& e) {
    Log::logWarning("SceneController", std::string("deepEmpty() @ ") + e.what());
  }
}
