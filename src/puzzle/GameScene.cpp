/*
 * Runs one puzzle stage, from opening its rules and art to handing over to the next scene. Pointer
 * events leave bits in mouseFlg, and play_loop turns them once a frame into a press, a drag of a
 * part, a scroll of the strip or a release. PuzzleRules decides what fits, and the scene carries
 * the answer out with pooled sprites that fly to a place or back to the strip. rules_ is set only
 * when the stage opened, so most methods test it first. clear_flg and ido_flg take the frame step
 * over for the completion show and for leaving.
 */
#include "puzzle/GameScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "adverts/AdManager.h"
#include "framework/BitmapDataMaster.h"
#include "framework/FadePop.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/Pro.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/SoundMaster.h"
#include "framework/Sutility.h"
#include "framework/Tutility.h"
#include "framework/quillkit/Log.h"
#include "puzzle/BackPop.h"
#include "puzzle/CatchParts.h"
#include "puzzle/ClearMC.h"
#include "puzzle/ClearPop.h"
#include "puzzle/DogaGoPop.h"
#include "puzzle/DogaPop.h"
#include "puzzle/HintMC.h"
#include "puzzle/MyScroll.h"
#include "puzzle/PuzzleEffects.h"
#include "puzzle/ResetPop.h"
#include "puzzle/StageNo.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "savedata/Tables.h"
#include "screens/EndingScene.h"
#include "screens/SelectScene.h"

namespace {

constexpr const char* kTag = "GameScene";

// The menu band's frames: closed on 1 and 16, open on 11.
constexpr int kBandOpen = 11;
constexpr int kBandLast = 16;
// The sound switch rests on 12 (on) and 1 (off).
constexpr int kSoundOn = 12;
constexpr int kSoundOff = 1;

void setShown(rt::DisplayObject* o, bool on) {
  if (o) o->setVisible(on);
}

// Takes no pointer, nor does anything inside it.
void noPointer(rt::DisplayObject* o) {
  if (!o) return;
  o->setMouseEnabled(false);
  if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(o)) c->setMouseChildren(false);
}

}  // namespace

GameScene::GameScene() : rt::MovieClip("GameScene"), main(Main::getInstance()) {
  // The play clock: the wall clock at the making, and the runtime's milliseconds since.
  const std::int64_t now = rt::getTimer();
  playTimer = rt::Runtime::get().clock().wallMs();
  // The base that turns runtime milliseconds into wall time: made at wall time 1,000,000 with the
  // timer at 400 it is 999,600, so at timer 5,400 refreshPlayClock gives 1,005,000.
  set_play_timer = playTimer - static_cast<double>(now);
  backTimer = now;
  if (main) {
    fps_3 = main->fps_3;
    hosei = main->pro ? main->pro->dispHoseiY : 0;
    // Half of the width that the display has beyond the stage, cut to a whole number: 101 extra
    // units give 50 for each side.
    hosei_x = std::trunc((main->displayWidth - Main::stageWidth) / 2.0);
    if (main->so) {
      // Off exactly when the sound service mutes: soundNg 1, and only 1.
      soundFlg = main->so->data->get("soundNg").toInt() == 1 ? 1 : 0;
      reward_time = main->so->data->get("reward_time").toNumber();
      // A time that is no number would never let the cool-down end, and only a granted hint
      // writes the key: it reads as the first run's 0.
      if (!std::isfinite(reward_time)) {
        Log::logWarning(kTag, "reward_time in the save is not a number: read as 0");
        reward_time = 0;
      }
    }
  }
  // The scene cannot be left from inside its constructor, so a failed opening is noted here and
  // play_loop acts on it.
  if (!openStage()) leaving_ = true;
  setTexts();
  if (auto* box = child<rt::DisplayObjectContainer>("container_smc")) {
    // The upper edge for touches on the strip, half the area's height above the container's
    // origin. downCheck ignores a press with a smaller y.
    if (auto* area = box->getChildByName("_area")) herf_limit = box->y() - area->height() / 2;
  }
  if (auto* band = clip("menu_mc")) {
    rt::MovieClip* oto = clip("menu_mc._obi.otoBtn");
    rt::MovieClip* reset = clip("menu_mc._obi.resetBtn");
    // While the band is closed its two inner buttons are hidden, so they cannot be tapped; frame 2
    // shows them again as soon as the opening run begins.
    band->addFrameScript(1, [band, oto, reset] {
      band->stop();
      setShown(oto, false);
      setShown(reset, false);
    });
    band->addFrameScript(2, [oto, reset] {
      setShown(oto, true);
      setShown(reset, true);
    });
    band->addFrameScript(kBandOpen, [band] { band->stop(); });
    band->addFrameScript(kBandLast, [band, oto, reset] {
      band->stop();
      setShown(oto, false);
      setShown(reset, false);
    });
    band->gotoAndStop(1);
    // Only the band's buttons take the pointer: its arrow and labels lie over the tab and buttons.
    if (auto* obi = band->child<rt::DisplayObjectContainer>("_obi")) {
      obi->forEachChild([](rt::DisplayObject& c) {
        if (dynamic_cast<rt::TextField*>(&c) != nullptr) c.setMouseEnabled(false);
      });
      noPointer(obi->getChildByName("yazirusi_mc"));
    }
  }
  if (auto* oto = clip("menu_mc._obi.otoBtn")) {
    // The run towards off comes to rest on frame 1.
    oto->addFrameScript(oto->totalFrames(), [oto] { oto->gotoAndStop(kSoundOff); });
    oto->gotoAndStop(soundFlg == 1 ? kSoundOff : kSoundOn);
  }
}

GameScene::~GameScene() = default;

rt::MovieClip* GameScene::clip(const char* path) const { return dynamic_cast<rt::MovieClip*>(findByPath(path)); }

// Leaves rules_, anser_ and runner_ either all set or all empty. The rest of the scene relies on
// this: a set rules_ also means that main, its save and its tables were there.
bool GameScene::openStage() {
  if (!main || !main->so || !main->_tables) {
    Log::logError(kTag, "no application object: the stage cannot be opened");
    return false;
  }
  world_no_ = main->NEXT_WORLD;
  stage_no_ = main->NEXT_STAGE;
  const std::string name = PuzzleRules::stageName(world_no_, stage_no_);
  if (world_no_ == 0) {
    Log::logError(kTag, "no stage chosen: back to the stage select");
    return false;
  }
  rules_ = PuzzleRules::open(*main->_tables, *main->so, world_no_, stage_no_);
  if (!rules_) {
    Log::logError(kTag, "stage " + name + " cannot be opened: back to the stage select");
    return false;
  }
  auto& lib = rt::ArtLibrary::get();
  anser_ = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate("anser_" + name));
  runner_ = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate("runner_" + name));
  // A stage without a strip drawing of its own borrows the one of 3_5; the assembly art has no
  // such substitute, and its absence fails the opening.
  if (!runner_) runner_ = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate("runner_3_5"));
  if (!anser_ || !runner_) {
    Log::logError(kTag, "stage " + name + " has no " + (anser_ ? "strip" : "assembly") +
                            " art: back to the stage select");
    // The rules were already opened at this point, so they are dropped again; otherwise rules_
    // would claim a playable stage.
    rules_.reset();
    anser_.reset();
    runner_.reset();
    return false;
  }
  max_parts_ = rules_->max_parts();
  return true;
}

void GameScene::setTexts() {
  if (auto* t = child<rt::TextField>("no_txt")) {
    t->setText(world_no_ > 0 ? StageNo::text(world_no_, stage_no_) : "");
  }
  if (auto* t = child<rt::TextField>("heya_txt")) {
    t->setText(rules_ && main->_tables ? main->_tables->getStageData(world_no_, stage_no_, 1) : "");
  }
  setCounter();
  for (const char* name : {"no_txt", "heya_txt", "nokori_txt"}) noPointer(getChildByName(name));
}

void GameScene::setCounter() {
  if (auto* t = child<rt::TextField>("nokori_txt")) {
    // Parts placed out of all parts, such as "3/12"; empty when the stage did not open.
    t->setText(rules_ ? std::to_string(rules_->placedCount()) + "/" + std::to_string(max_parts_) : "");
  }
}

// The clear_ entry is the art that completion creates at the end of the stage. A stage that did
// not open has no names to give.
std::vector<std::string> GameScene::artShownLater() const {
  if (!rules_) return {};
  const std::string name = PuzzleRules::stageName(world_no_, stage_no_);
  return {"clear_" + name, "p_haikei_" + name, "view_" + name + "_2", "hako_" + name + "_2"};
}

// --- start ---

void GameScene::_start() {
  // Switched on ahead of the rules check, because the frame step is what takes a failed stage back
  // to the select scene.
  loop_.on();
  if (!rules_) return;
  applyOffsets();
  registerTaps();
  // A stage resumed in a stuck state shows its sign at once but silently; later changes may sound,
  // once _start_end is 1.
  showStuck(rules_->nukasi_check(0), false);
  scroll_init();
  myScroll->play_loop();
  fade_pop = FadePop::arrive(*this);
  if (main && main->soundMaster) main->soundMaster->playFadeBGM("select_bgm", 1000);
  doga_time_check();
  if (main && main->adManager) main->adManager->showFooter();
  _start_end = 1;
}

// Fits the layout to the display by adding to the current positions, so a second call would shift
// everything twice. A name may stand in two lists: with hosei 20 and hosei_x 50, dogaBtn moves by
// +50 in x and -20 in y, and back_btn by -50 and -20. The areas grow by both side margins, here
// 100.
void GameScene::applyOffsets() {
  auto move = [this](const char* name, double dx, double dy) {
    if (auto* o = getChildByName(name)) {
      o->setX(o->x() + dx);
      o->setY(o->y() + dy);
    }
  };
  for (const char* name : {"back_btn", "dogaBtn", "menu_mc"}) move(name, 0, -hosei);
  for (const char* name : {"_sign", "_bar", "_left", "_right", "mask_smc", "container_smc"}) move(name, 0, hosei);
  for (const char* name : {"menu_mc", "dogaBtn", "modoruBtn", "nukasi_mc"}) move(name, hosei_x, 0);
  move("back_btn", -hosei_x, 0);
  for (const char* path : {"zoomTarget._area", "mask_mc._area", "mask_smc._area", "container_smc._area"}) {
    if (auto* area = findByPath(path)) area->setWidth(area->width() + 2 * hosei_x);
  }
}

void GameScene::registerTaps() {
  MyClickManager* taps = main ? main->myClickManager.get() : nullptr;
  if (!taps) return;
  taps->addEventListenerDownUp(
      this, [this](rt::PointerEvent&) { _down(); }, [this](rt::PointerEvent&) { _up(); });
  taps->addEventListenerMove(this, [this](rt::PointerEvent&) { _move(); });
  // A pointer that leaves the scene counts as a release, so a carried part is not left hanging
  // without its finger.
  taps->addEventListenerOut(this, [this](rt::PointerEvent&) { _up(); });
  if (auto* btn = getChildByName("modoruBtn")) {
    taps->addEventListener(btn, [this](rt::PointerEvent&) { _parts_return_btn(); });
  }
  if (auto* btn = findByPath("menu_mc._obi.otoBtn")) {
    taps->addEventListener(btn, [this](rt::PointerEvent&) { _sound_btn(); });
  }
  if (auto* btn = findByPath("menu_mc._obi.hirakuBtn")) {
    taps->addEventListener(btn, [this](rt::PointerEvent&) { _hiraku_btn(); });
  }
  if (auto* btn = findByPath("menu_mc._obi.resetBtn")) {
    taps->addEventListener(btn, [this](rt::PointerEvent&) { _reset_btn(); });
  }
  if (auto* btn = getChildByName("back_btn")) {
    taps->addEventListener(btn, [this](rt::PointerEvent&) { _back_btn(); });
  }
  if (auto* btn = getChildByName("dogaBtn")) {
    taps->addEventListener(btn, [this](rt::PointerEvent&) { _doga_btn(); });
  }
}

// Builds everything that play needs, in the order of drawing: the strip, the assembly, then the
// pooled sprites and effects, which are added last and so lie over the others. The part tables are
// filled once both artworks are in place, and restore then shows the saved state.
void GameScene::scroll_init() {
  auto* mask = child<rt::DisplayObjectContainer>("mask_smc");
  auto* box = child<rt::DisplayObjectContainer>("container_smc");
  // A hidden mask keeps masking, but a hidden child of a mask gives it no shape: the masks' areas
  // stay shown (a mask is never drawn itself).
  if (mask) {
    noPointer(mask);
    mask->setVisible(false);
  }
  if (box) {
    if (auto* area = box->getChildByName("_area")) {
      noPointer(area);
      area->setVisible(false);
    }
    // The strip takes touches over the band that the mask shows. The container's own area moves
    // with the content, so once the strip had scrolled, a press on the far side of the band would
    // miss it and could not drag the strip on.
    rt::DisplayObject* band = mask ? mask->getChildByName("_area") : box->getChildByName("_area");
    if (auto* sprite = dynamic_cast<rt::Sprite*>(box); sprite && band) sprite->setHitArea(band->self());
    box->setMask(mask);
    myScroll = std::make_unique<MyScrollHorizontal>(std::dynamic_pointer_cast<rt::DisplayObjectContainer>(box->self()));
  } else {
    // Art without a strip container: the strip still exists, so the frame step has one to step.
    auto empty = std::make_shared<rt::Sprite>();
    addChild(empty);
    myScroll = std::make_unique<MyScrollHorizontal>(empty);
  }
  for (const char* name : {"_sign", "_bar", "_left", "_right"}) noPointer(getChildByName(name));
  myScroll->toUseDepthMeter(getChildByName("_sign"), getChildByName("_bar"), getChildByName("_left"),
                            getChildByName("_right"));
  myScroll->_start();
  myScroll->checkMySize();
  myScroll->OrderDepth(1);
  // The single parts take no pointer themselves; candidateAt finds the part under a press from its
  // position and bounds.
  runner_->setMouseChildren(false);
  // The strip begins at the left edge of the widened view: half the stage width and hosei_x to the
  // left of the origin. With a stage 640 wide and hosei_x 50 that is -370.
  myScroll->_entry_free(runner_, runner_->height(), -Main::stageWidth / 2.0 - hosei_x, kStripY);
  myScroll->OrderDepth(1);

  auto* zoom = child<rt::DisplayObjectContainer>("zoomTarget");
  auto* zoomMask = child<rt::DisplayObjectContainer>("mask_mc");
  if (zoom) {
    anser_->setX(kAssemblyX);
    anser_->setY(kAssemblyY);
    // placePoint adds up the offsets of picture, assembly and this parent, so the assembly has to
    // hang directly under zoomTarget.
    zoom->addChild(anser_);
    noPointer(zoom);
    setShown(zoom->getChildByName("_area"), false);
  }
  if (zoomMask) {
    noPointer(zoomMask);
    zoomMask->setVisible(false);
    if (zoom) zoom->setMask(zoomMask);
  }

  // The pool is made once and reused. A sprite with stat 0 is free; parts_get takes the first free
  // one.
  for (int i = 0; i < kPool; ++i) {
    auto sprite = std::make_shared<CatchParts>();
    sprite->park();
    addChild(sprite);
    catch_parts.push_back(sprite);
  }
  for (int i = 0; i < kPool; ++i) {
    auto snap = std::make_shared<PartsHamari>();
    addChild(snap);
    effect_hamari.push_back(snap);
    auto pick = std::make_shared<RunnerTori>();
    addChild(pick);
    effect_catch.push_back(pick);
  }

  // Parts and places count from 1, so each table has one entry more and index 0 stays unused.
  const auto n = static_cast<std::size_t>(max_parts_);
  places_.assign(n + 1, {});
  stripParts_.assign(n + 1, nullptr);
  move_no_arr.assign(n + 1, 0);
  for (int p = 1; p <= max_parts_; ++p) {
    PlaceArt& art = places_[static_cast<std::size_t>(p)];
    const std::string id = std::to_string(p);
    // The drawings are kept as plain pointers into anser_ and runner_, which own them. Art that
    // lacks a picture or a strip part leaves a null, which the users of these tables test for.
    art.picture = anser_->getChildByName("ans_" + id);
    if (art.picture) art.rest = {art.picture->x(), art.picture->y()};
    for (const std::string& name : {"kage_" + id, "kage_" + id + "_2", "kage_" + id + "_3", "kage_" + id + "_4",
                                    "kage_" + id + "_5"}) {
      if (auto* shadow = anser_->getChildByName(name)) art.shadows.push_back(shadow);
    }
    // The position of the first shadow serves as the rest point for all shadows of the place;
    // stepShakes sets each of them from it.
    if (auto* first = anser_->getChildByName("kage_" + id)) art.shadowRest = {first->x(), first->y()};
    stripParts_[static_cast<std::size_t>(p)] = runner_->getChildByName("parts_" + id);
  }
  restore();
}

// Place and part numbers are separate: a part may lie in a place with another number. With part 4
// lying in place 7, picture 7 is shown and part 4 is missing from the strip. A part is on the
// strip while its entry in hame_no_arr is 0.
void GameScene::restore() {
  for (int p = 1; p <= max_parts_; ++p) {
    showPlace(p, rules_->occupied(p));
    showOnStrip(p, rules_->hame_no_arr()[static_cast<std::size_t>(p)] == 0);
  }
  setCounter();
}

void GameScene::snapshot(bool second) {
  if (main && main->bitmapDataMaster) main->bitmapDataMaster->snapshot(*this, second);
}

// --- the frame step ---

void GameScene::play_loop(rt::Event&) {
  if (!rules_) {
    if (leaving_ && main && main->sceneController) {
      // Cleared before the request, so the change of scene is asked for once and not again in each
      // following frame.
      leaving_ = false;
      main->sceneController->toScene(SceneClass::of<SelectScene>());
    }
    return;
  }
  if (fade_pop && fade_pop->_is_stat() == 1) fade_pop->_loop();
  // Once ido_flg is set the scene does nothing but wait for the fade to close; 1 leads to the
  // stage select and 2 to this stage again.
  if (ido_flg > 0) {
    if (fade_pop && fade_pop->_is_stat() == 0 && fade_pop->_is_mode() == 1) {
      fade_pop->_end();
      toNextScene();
    }
    return;
  }
  if (doga_time_flg == 0) {
    // The clock is brought up to date here only while the cool-down runs. After that playTimer
    // stands still, which is why _rewardEnd and _active refresh it themselves.
    refreshPlayClock();
    if (rt::getTimer() - backTimer > 1000) doga_time_check();
  }
  if (doga_pop && doga_pop->play_flg == 1) {
    // Taken back at once, so one acceptance starts one video. The pop-up is then disabled to keep
    // further taps out until the result arrives.
    doga_pop->play_flg = 0;
    Tutility::toEnabled(*doga_pop, false);
    if (main && main->adManager) {
      // The result may come after the scene has gone: then it does nothing.
      const rt::OwnerRef life(this);
      main->adManager->playRewardedAd("Hint", [this, life](const std::string& result) {
        if (life.alive()) _rewardEnd(result);
      });
    }
  }
  if (reset_pop && reset_pop->close_flg == 1) {
    reset_pop->close_flg = 0;
    // The progress is emptied before _chudan stores it, so the stage starts afresh when the scene
    // is built again.
    rules_->clearProgress();
    ido_flg = 2;
    _chudan();
    leaveWithBackdrop(*reset_pop);
    return;
  }
  if (back_pop && back_pop->close_flg == 1) {
    back_pop->close_flg = 0;
    ido_flg = 1;
    _chudan();
    leaveWithBackdrop(*back_pop);
    return;
  }
  if (clear_flg == 1) {
    clearEffectStep();
    return;
  }
  if (clear_flg == 2) {
    clearPopStep();
    return;
  }

  // The order matters: gotoTargetPos sets _back_partsFlg and _move_flg, which the steps below
  // read. During a flight downCheck is skipped and the bits are wiped after upCheck, so a press
  // made in that time is dropped instead of taking effect later.
  gotoTargetPos();
  if (_back_partsFlg == 0) downCheck();
  moveCheck();
  upCheck();
  mouseFlg = 0;
  stripControl();
  longPressCheck();
  stepShakes();
  stepLift();
  if (hint_mc) hint_mc->_loop();
  myScroll->play_loop();
}

void GameScene::toNextScene() {
  if (!main || !main->sceneController) return;
  if (ido_flg == 1) {
    main->sceneController->toScene(SceneClass::of<SelectScene>());
  } else if (ido_flg == 2) {
    main->sceneController->toScene(SceneClass::of<GameScene>());
  }
}

// The common gate for the buttons and the pointer steps: true means that the input must be
// ignored. It covers leaving, a part in flight, the completion show, an open pop-up, a running
// fade and full-screen adverts.
bool GameScene::_return_check() const {
  if (ido_flg > 0 || _back_partsFlg != 0 || clear_flg > 0 || _is_pop()) return true;
  if (fade_pop && fade_pop->_is_stat() == 1) return true;
  if (main && main->adManager) {
    const AdManager& ads = *main->adManager;
    if (ads._is_disp_interAdMC() || ads._is_disp_jishaWall() || ads._is_disp_jishaZengamen()) return true;
  }
  return false;
}

// Moves each sprite in flight by one step. stat 3 is a flight into a place and 2 one back to the
// strip. _back_partsFlg is raised even in the frame in which a sprite lands, so input opens again
// one frame after the last landing.
void GameScene::gotoTargetPos() {
  _back_partsFlg = 0;
  for (const auto& sprite : catch_parts) {
    if (sprite->stat < 2) continue;
    _back_partsFlg = 1;
    if (!sprite->flightStep()) continue;
    if (sprite->stat == 3) {
      const int place = sprite->union_no;
      const PuzzleRules::Arrival a = rules_->arrive(place, sprite->out_flg);
      // The rules can still turn a part away on arrival. The same sprite then flies on to its slot
      // with stat 2, and its move_no_arr entry stays 1 so that it cannot be picked meanwhile.
      if (a.bounced) {
        Main::playSE("SE_BOIN");
        sprite->out_flg = 0;
        sprite->_return(slotPoint(sprite->my_no));
        continue;
      }
      sprite->out_flg = 0;
      accept(place, sprite->flight.endPoint);
      sprite->park();
      if (a.completed) {
        completion();
      } else if (a.stuck) {
        showStuck(true, true);
      }
    } else {
      sprite->out_flg = 0;
      // The strip part is shown and made pickable at the landing, not at the release; otherwise it
      // would be seen twice during the flight.
      move_no_arr[static_cast<std::size_t>(sprite->my_no)] = 0;
      showOnStrip(sprite->my_no, true);
      sprite->park();
    }
  }
  // Set while any sprite is out, carried or flying. stripControl holds the strip still for that
  // time, since a flight back aims at the point where the slot was when it began.
  _move_flg = std::any_of(catch_parts.begin(), catch_parts.end(), [](const auto& s) { return s->stat != 0; }) ? 1 : 0;
}

void GameScene::accept(int place, rt::Point end) {
  Main::playSE("SE_KATI");
  showPlace(place, true);
  if (hint_mc) hint_mc->_close(place);
  // The snap effects are pooled too; when none is idle the part is accepted without one.
  auto idle = std::find_if(effect_hamari.begin(), effect_hamari.end(), [](const auto& e) { return e->idle(); });
  if (idle != effect_hamari.end()) {
    raiseToTop(idle->get());
    (*idle)->playAt(end);
  }
}

// Prepares the completion show and sets clear_flg, which hands the following frames to
// clearEffectStep and closes the input gate. The finished picture replaces the assembly in the
// same parent and position. World 7 gets no result pop-up, as it goes on to the ending scene.
void GameScene::completion() {
  if (main && main->soundMaster) main->soundMaster->stopFadeBGM(1000);
  clear_mc = std::make_shared<ClearMC>();
  clear_mc->setX(kClearMcX);
  clear_mc->setY(kClearMcY);
  noPointer(clear_mc.get());
  addChild(clear_mc);
  anser_->setVisible(false);
  const std::string name = PuzzleRules::stageName(world_no_, stage_no_);
  clear_target = std::dynamic_pointer_cast<rt::MovieClip>(rt::ArtLibrary::get().tryCreate("clear_" + name));
  auto* zoom = anser_->parent();
  if (clear_target && zoom) {
    clear_target->setX(kAssemblyX);
    clear_target->setY(kAssemblyY);
    noPointer(clear_target.get());
    zoom->addChild(clear_target);
    clear_target->gotoAndStop(1);
    for (const char* anim : {"_anim1", "_anim2", "_anim3", "_anim4"}) {
      if (auto* a = clear_target->child<rt::MovieClip>(anim)) a->gotoAndStop(1);
    }
  } else {
    // Without a finished picture, or without a parent to put it in, the assembled parts stay
    // visible; later steps test clear_target for null.
    clear_target.reset();
    anser_->setVisible(true);
  }
  const PuzzleRules::Award award = rules_->completionAwards(*main->so);
  if (world_no_ != 7) {
    clear_pop = std::make_shared<ClearPop>(award.firstClear ? 1 : 0, award.kagi);
    clear_pop->setX(0);
    clear_pop->setY(0);
    addChild(clear_pop);
  } else {
    myScroll->_stop();
    noPointer(getChildByName("mask_smc"));
    noPointer(getChildByName("container_smc"));
  }
  clear_flg = 1;
}

void GameScene::clearEffectStep() {
  if (!clear_mc) return;
  if (clear_mc->currentFrame() == ClearMC::kLastFrame) {
    // The last frame is held for fps_3 steps before the show moves on: with fps_3 at 10, the tenth
    // step on that frame does it.
    if (++clear_cnt >= fps_3) {
      if (clear_target) Sutility::childStop(*clear_target);
      Sutility::childStop(*clear_mc);
      if (world_no_ == 7) {
        // This way out passes no pop-up and no fade, so the progress is stored here before the
        // scene changes.
        _chudan();
        if (main && main->sceneController) main->sceneController->toScene(SceneClass::of<EndingScene>());
        clear_flg = 0;
      } else {
        if (main && main->adManager) main->adManager->closeFooter();
        if (clear_pop) clear_pop->_open(world_no_, stage_no_);
        clear_flg = 2;
      }
    }
  } else {
    // Sounds and changes are tied to the frame the effect stands on, so each cue relies on that
    // frame being seen in a single step.
    switch (clear_mc->currentFrame()) {
      case 3:
        Main::playSE("SE_KIRAKIRA");
        break;
      case 9:
      case 17:
        Main::playSE("SE_HANABI");
        break;
      case 20:
        if (clear_target) {
          // completion left the picture standing on frame 1; it starts moving here, together with
          // those inner animations that the art has.
          clear_target->gotoAndPlay(1);
          for (const char* anim : {"_anim1", "_anim2", "_anim3", "_anim4"}) {
            if (auto* a = clear_target->child<rt::MovieClip>(anim)) a->gotoAndPlay(1);
          }
        }
        break;
      case 27:
        Main::playSE("SE_HANABI");
        for (const char* name : {"dogaBtn", "menu_mc", "modoruBtn", "back_btn"}) setShown(getChildByName(name), false);
        break;
      default:
        break;
    }
  }
  if (clear_mc) {
    // This clip is asked separately because its cue follows its own frame count, not that of
    // clear_mc.
    if (auto* k1 = clear_mc->child<rt::MovieClip>("k1"); k1 && k1->currentFrame() == 13) Main::playSE("SE_CRACK");
  }
}

void GameScene::clearPopStep() {
  if (!clear_pop) return;
  clear_pop->_loop();
  // Once the pop-up has reached its last frame the effect and the finished picture are taken out;
  // both pointers become null, so this happens once.
  if (clear_pop->currentFrame() == ClearPop::kLastFrame && clear_mc) {
    removeChild(clear_mc.get());
    clear_mc.reset();
    if (clear_target) {
      if (auto* zoom = clear_target->parent()) zoom->removeChild(clear_target.get());
      clear_target.reset();
    }
  }
  if (clear_pop->close_flg > 0) {
    // close_flg has the same meaning as ido_flg: 1 leaves for the select scene, 2 plays the stage
    // again, which needs the progress emptied before it is stored. It is copied to ido_flg before
    // it is reset.
    if (clear_pop->close_flg == 2) rules_->clearProgress();
    ido_flg = clear_pop->close_flg;
    clear_pop->close_flg = 0;
    _chudan();
    leaveWithoutBackdrop();
  }
}

// --- leaving ---

void GameScene::leaveWithBackdrop(BasePop& pop) {
  if (!fade_pop) return;
  fade_pop->_init(1);
  rt::DisplayObject* backdrop = pop.getChildByName("_haikei");
  setShown(backdrop, false);
  snapshot(false);
  setShown(backdrop, true);
  snapshot(true);
  fade_pop->_open(1);
  raiseToTop(fade_pop.get());
  hideControls();
}

void GameScene::leaveWithoutBackdrop() {
  if (!fade_pop) return;
  fade_pop->_init(1);
  snapshot(false);
  fade_pop->_open();
  raiseToTop(fade_pop.get());
  hideControls();
  if (clear_pop) clear_pop->all_visible();
}

// Takes the live scene away from behind the fade. Nothing shows these again, as the scene is left
// afterwards.
void GameScene::hideControls() {
  for (const char* name : {"modoruBtn", "menu_mc", "dogaBtn", "nukasi_mc", "no_txt", "heya_txt", "nokori_txt", "_sign",
                           "_bar", "_left", "_right", "mask_mc", "zoomTarget", "mask_smc", "container_smc", "back_btn"}) {
    setShown(getChildByName(name), false);
  }
  if (clear_mc) clear_mc->setVisible(false);
}

// --- back, reset, hint ---

bool GameScene::_is_pop() const {
  const auto open = [](const auto& pop) { return pop && pop->_is_stat() == 1; };
  return open(clear_pop) || open(back_pop) || open(reset_pop) || open(doga_pop) || open(dogago_pop);
}

void GameScene::bringToTop(rt::DisplayObject* pop) {
  if (pop && pop->parent() == this) raiseToTop(pop);
}

// Like the other pop-ups, this one is built at the first tap and opened again afterwards. It is
// given the counter text as it stands on the screen.
void GameScene::_back_btn() {
  if (!rules_ || _return_check()) return;
  if (!back_pop) {
    back_pop = std::make_shared<BackPop>(world_no_, stage_no_, rules_->clear_stat());
    addChild(back_pop);
  }
  const auto* counter = child<rt::TextField>("nokori_txt");
  back_pop->_open(counter ? counter->text() : "");
  bringToTop(back_pop.get());
}

void GameScene::_reset_btn() {
  if (!rules_ || _return_check()) return;
  if (!reset_pop) {
    reset_pop = std::make_shared<ResetPop>(world_no_, stage_no_);
    addChild(reset_pop);
  }
  bringToTop(reset_pop.get());
  reset_pop->_open();
}

void GameScene::_doga_btn() {
  if (!rules_ || _return_check()) return;
  Main::playSE("SE_BUTTON");
  if (!doga_pop) {
    doga_pop = std::make_shared<DogaPop>();
    addChild(doga_pop);
  }
  doga_pop->_open(hint_mc && hint_mc->_is_stat() == 1 ? 1 : 0, rules_->nukasi_flg());
  bringToTop(doga_pop.get());
}

void GameScene::refreshPlayClock() { playTimer = set_play_timer + static_cast<double>(rt::getTimer()); }

// The wait must be exceeded, not just reached. With NEXT_DOGA at 300 and 120 seconds gone, the
// offer gets the text for 180 seconds; at exactly 300 it gets the text for 0 and is still waiting.
// Once over, an open offer is called without text and chooses its message anew.
void GameScene::doga_time_check() {
  const double seconds = (playTimer - reward_time) / 1000;
  const bool open = doga_pop && doga_pop->_is_stat() == 1;
  if (seconds > NEXT_DOGA) {
    doga_time_flg = 1;
    if (open) doga_pop->_loop();
  } else {
    doga_time_flg = 0;
    if (open) doga_pop->_loop(Sutility::secHenkan(NEXT_DOGA - seconds));
  }
}

// Handles the result of the video, which arrives outside the frame step. After _delete both rules_
// and doga_pop are empty, so a late result ends at the first check.
void GameScene::_rewardEnd(const std::string& result) {
  if (!rules_ || !doga_pop) return;
  // Only a watched video earns the hint; whatever else comes back counts as not watched.
  if (result != "finished") {
    Tutility::toEnabled(*doga_pop, true);
    return;
  }
  refreshPlayClock();
  const int place = rules_->grantHint(*main->so, playTimer);
  // A hint that could not be given, place 0, leaves reward_time alone, so it starts no cool-down.
  if (place > 0) reward_time = playTimer;
  doga_time_check();
  // Hidden at once, since the grey picture is about to open; _close_btn still has to run to set
  // its stat to 0, or the input gate would stay shut.
  doga_pop->setVisible(false);
  doga_pop->_close_btn();
  if (place == 0) return;
  if (!hint_mc) {
    hint_mc = std::make_shared<HintMC>(world_no_, stage_no_);
    hint_mc->setX(2000);
    hint_mc->setY(2000);
    // The ghost is a child of the assembly, so it can take over the picture's own coordinates
    // unchanged. Until then it waits far outside at 2000, 2000.
    anser_->addChild(hint_mc);
  }
  hint_mc->_open(place);
  if (const rt::DisplayObject* pic = places_[static_cast<std::size_t>(place)].picture) {
    hint_mc->setX(pic->x());
    hint_mc->setY(pic->y());
  }
  anser_->raiseToTop(hint_mc.get());
  if (!dogago_pop) {
    dogago_pop = std::make_shared<DogaGoPop>();
    addChild(dogago_pop);
  }
  dogago_pop->_open(world_no_, stage_no_, place);
  bringToTop(dogago_pop.get());
}

// Begins a gesture. The press bit is used up even when the press is refused. down_start keeps a
// second press from replacing a running one. The strip is halted until moveCheck or longPressCheck
// has decided what the gesture is, and horyu_no remembers the part that it may pick, with 0 for
// none.
void GameScene::downCheck() {
  if ((mouseFlg & 1) == 0) return;
  mouseFlg &= ~1;
  if (_return_check() || down_start == 1) return;
  horyu_no = 0;
  touch_pos = pointer();
  if (touch_pos.y < herf_limit || myScroll->loop_ovement_y() != 0) return;
  down_start = 1;
  move_type = 0;
  move_time = rt::getTimer();
  myScroll->_stop();
  horyu_no = candidateAt(touch_pos);
}

// Looks for the part under a point in two passes: first a slot point within _length, then the
// drawn bounds, which catches large parts touched far from their centre. In both the lowest number
// wins, not the nearest part. With _length 30, a press 18 across and 24 down is exactly 30 away
// and still counts.
int GameScene::candidateAt(rt::Point p) const {
  const auto free = [this](int part) {
    const auto i = static_cast<std::size_t>(part);
    // Free means lying on the strip: not placed, not carried or flying, and with a drawing there.
    return rules_->hame_no_arr()[i] == 0 && move_no_arr[i] == 0 && stripParts_[i] != nullptr;
  };
  for (int part = 1; part <= max_parts_; ++part) {
    if (!free(part)) continue;
    const rt::Point s = slotPoint(part);
    const double dx = s.x - p.x;
    const double dy = s.y - p.y;
    if (dx * dx + dy * dy <= _length * _length) return part;
  }
  for (int part = 1; part <= max_parts_; ++part) {
    if (free(part) && stripParts_[static_cast<std::size_t>(part)]->getBounds(this).contains(p.x, p.y)) return part;
  }
  return 0;
}

// Follows the gesture by move_type: 0 is undecided, 1 carries a part, 2 scrolls. A press that
// found no part scrolls at the first movement. Otherwise the direction from the pressed point
// decides, but not before kDecideMs has passed.
void GameScene::moveCheck() {
  if ((mouseFlg & 2) == 0) return;
  mouseFlg &= ~2;
  if (_return_check() || down_start == 0) return;
  if (move_type == 0) {
    if (horyu_no == 0) {
      toScrolling();
      return;
    }
    const rt::Point p = pointer();
    const std::int64_t t = rt::getTimer() - move_time;
    const double ady = std::abs(p.y - touch_pos.y);
    const double adx = std::abs(p.x - touch_pos.x);
    // Both distances are absolute, so the angle runs from 0 for level to 90 for upright: 10 across
    // and 30 up or down gives about 72 degrees.
    const double angle = std::atan2(ady, adx) * 180 / std::numbers::pi;
    // A steep movement outside the two height limits matches neither branch; the gesture stays
    // undecided for a later move or the long press.
    if (angle >= check_kakudo_under && angle <= check_kakudo_top && t >= kDecideMs && ady > kSteepMin &&
        ady < kSteepMax) {
      parts_get(horyu_no);
    } else if ((angle < check_kakudo_under || angle > check_kakudo_top) && t >= kDecideMs && adx > kFlatMin) {
      toScrolling();
    }
    return;
  }
  if (move_type == 1) {
    if (CatchParts* sprite = held()) {
      // The pointer takes over from stepLift, which stops when catch_move is 0.
      catch_move = 0;
      const rt::Point p = pointer();
      sprite->setX(sprite->x() + (p.x - sprite->x()) * 0.25);
      // A quarter of the way, on each step with movement, to a point catch_h_harf above the
      // pointer, so the finger does not cover the part. From y 400 with the pointer at 300 and a
      // height of 60, the target is 240 and the sprite moves to 360.
      sprite->setY(sprite->y() + (p.y - sprite->y() - catch_h_harf) * 0.25);
    }
  }
}

void GameScene::toScrolling() {
  move_type = 2;
  // While a sprite is out the strip must stay where it is; stripControl starts it again later.
  if (_move_flg == 0) myScroll->_start();
  closeBandQuietly();
}

// Closes the band without the button sound, as a side effect of a drag. A band that is closed or
// still moving is left alone.
void GameScene::closeBandQuietly() {
  rt::MovieClip* band = clip("menu_mc");
  if (!band || band->currentFrame() != kBandOpen) return;
  band->gotoAndPlay(kBandOpen + 1);
  if (auto* arrow = clip("menu_mc._obi.yazirusi_mc")) arrow->gotoAndStop(1);
}

// Turns the pressed part into a carried sprite; both a steep drag and a long press end here. The
// strip part is hidden and marked in move_no_arr at the same moment, so the part exists once on
// the screen and candidateAt passes over it.
void GameScene::parts_get(int part) {
  if (held()) return;
  move_type = 1;
  myScroll->_stop();
  auto idle = std::find_if(catch_parts.begin(), catch_parts.end(), [](const auto& s) { return s->stat == 0; });
  // With the whole pool in use nothing is picked. move_type stays 1 without a held sprite, so
  // further movement does nothing until the release.
  if (idle == catch_parts.end()) {
    touch_pos = {0, 0};
    return;
  }
  CatchParts& sprite = **idle;
  Main::playSE("SE_PATI");
  touch_catch = static_cast<int>(idle - catch_parts.begin());
  sprite._start(world_no_, stage_no_, part, rules_->pictureOf(part));
  sprite.setX(touch_pos.x);
  // The sprite starts one catch_speed above the touch, and catch_move records that distance for
  // stepLift to continue from.
  sprite.setY(touch_pos.y - catch_speed);
  catch_move = catch_speed;
  closeBandQuietly();
  auto effect = std::find_if(effect_catch.begin(), effect_catch.end(), [](const auto& e) { return e->idle(); });
  if (effect != effect_catch.end()) (*effect)->playAt(touch_pos);
  move_no_arr[static_cast<std::size_t>(part)] = 1;
  showOnStrip(part, false);
  // Measured after _start, when the sprite has its picture: a height of 100 gives a lift of 80,
  // unless kMinLift is larger.
  catch_h_harf = std::max(kMinLift, sprite.height() * 0.8);
}

void GameScene::upCheck() {
  if ((mouseFlg & 4) == 0) return;
  mouseFlg &= ~4;
  // The gesture ends before the checks, so a release that is refused still lets the next press
  // begin.
  down_start = 0;
  move_type = 0;
  CatchParts* sprite = held();
  if (_return_check() || !sprite || horyu_no == 0) return;
  catch_move = 0;
  const int part = sprite->my_no;
  const PuzzleRules::Fit fit =
      rules_->upCheck(part, sprite->x(), sprite->y(), sprite->width(), sprite->height(), places());
  // A fit sends the sprite to the place and refreshes the counter at the release, before the part
  // has landed. Anything else sends it back to its slot, with the refusal sound when the rules ask
  // for it.
  if (fit.place > 0) {
    sprite->out_flg = fit.out_flg;
    sprite->_union(placePoint(fit.place), fit.place);
    setCounter();
  } else {
    if (fit.osenai) Main::playSE("SE_OSENAI");
    sprite->out_flg = 0;
    sprite->_return(slotPoint(part));
  }
  // From here gotoTargetPos moves the sprite by its stat; held returns null and the finger is free
  // for another part.
  touch_catch = kNoCatch;
}

// Between the two cases, a press with no sprite out, the strip is left as downCheck or toScrolling
// set it.
void GameScene::stripControl() {
  if (_move_flg == 1) {
    myScroll->_stop();
  } else if (down_start == 0) {
    myScroll->_start();
  }
}

// A part can also be picked by resting on it; this needs no movement, so it is tested every frame
// and not in moveCheck.
void GameScene::longPressCheck() {
  if (move_type == 0 && down_start == 1 && horyu_no != 0 && rt::getTimer() - move_time >= kLongPressMs) {
    parts_get(horyu_no);
  }
}

void GameScene::stepShakes() {
  for (const PuzzleRules::Shake& s : rules_->stepShakes()) {
    const PlaceArt& art = places_[static_cast<std::size_t>(s.place)];
    if (art.picture) {
      // The offset is added to the rest position and not to the current one, so shakes do not add
      // up: from 100, offsets of 3 and then -3 give 103 and 97.
      art.picture->setX(art.rest.x + s.dx);
      art.picture->setY(art.rest.y + s.dy);
    }
    for (rt::DisplayObject* shadow : art.shadows) {
      shadow->setX(art.shadowRest.x + s.dx);
      shadow->setY(art.shadowRest.y + s.dy);
    }
  }
}

// Raises a freshly picked part until it clears the finger. With catch_speed 10 and catch_h_harf 80
// it starts 10 up, and seven steps bring it to 80, where catch_move returns to 0 and the lift
// ends.
void GameScene::stepLift() {
  CatchParts* sprite = held();
  if (catch_move <= 0 || !sprite) return;
  sprite->setY(sprite->y() - catch_speed);
  catch_move += catch_speed;
  if (catch_move >= catch_h_harf) catch_move = 0;
}

// --- undo ---

void GameScene::_parts_return_btn() {
  if (!rules_ || _return_check()) return;
  const PuzzleRules::Undo u = rules_->_parts_return_btn(places());
  if (!u.acted) return;
  Main::playSE("SE_OSENAI");
  if (u.part == 0) return;
  setCounter();
  showPlace(u.place, false);
  showOnStrip(u.part, true);
  // The mark is still 1 from when the part was carried in, as a landing in a place does not clear
  // it; left so, candidateAt would refuse the part.
  move_no_arr[static_cast<std::size_t>(u.part)] = 0;
  if (hint_mc && hint_mc->_is_stat() == 1) hint_mc->_close(hint_mc->selectParts());
  showStuck(rules_->nukasi_flg() == 1, u.stuck);
}

// --- the menu band and the sound switch ---

void GameScene::_hiraku_btn() {
  if (!rules_ || _return_check()) return;
  Main::playSE("SE_BUTTON");
  rt::MovieClip* band = clip("menu_mc");
  rt::MovieClip* arrow = clip("menu_mc._obi.yazirusi_mc");
  if (!band) return;
  const int f = band->currentFrame();
  // Taps count only while the band rests, closed on 1 or 16 or open on 11; one made during a run
  // is ignored and cannot turn it round.
  if (f == 1 || f == kBandLast) {
    band->gotoAndPlay(2);
    if (arrow) arrow->gotoAndStop(2);
  } else if (f == kBandOpen) {
    band->gotoAndPlay(kBandOpen + 1);
    if (arrow) arrow->gotoAndStop(1);
  }
}

void GameScene::_sound_btn() {
  if (!rules_ || _return_check()) return;
  rt::MovieClip* oto = clip("menu_mc._obi.otoBtn");
  if (!oto || (oto->currentFrame() != kSoundOff && oto->currentFrame() != kSoundOn)) return;
  // Played ahead of the volume calls, so the switch sound is requested before volOffSE takes
  // effect.
  Main::playSE("SE_SWICH");
  SoundMaster* sound = main ? main->soundMaster.get() : nullptr;
  if (soundFlg == 1) {
    if (sound) {
      sound->volOnBGM();
      sound->volOnSE();
    }
    oto->gotoAndPlay(1);
    soundFlg = 0;
  } else {
    if (sound) {
      sound->volOffBGM();
      sound->volOffSE();
    }
    // The run starts one frame past the resting frame, and the script on the last frame brings it
    // back to 1, from where the next tap can start.
    oto->gotoAndPlay(kSoundOn + 1);
    soundFlg = 1;
  }
  // The new state is handed to main in both directions, 1 for off, the same value that the
  // constructor reads back from soundNg.
  if (main) main->soundNg(soundFlg);
}

// --- what the scene shows ---

void GameScene::showPlace(int place, bool on) {
  if (place < 1 || place > max_parts_) return;
  const PlaceArt& art = places_[static_cast<std::size_t>(place)];
  setShown(art.picture, on);
  for (rt::DisplayObject* shadow : art.shadows) shadow->setVisible(on);
}

void GameScene::showOnStrip(int part, bool on) {
  if (part < 1 || part > max_parts_) return;
  setShown(stripParts_[static_cast<std::size_t>(part)], on);
}

// The sign follows the flag, but the sound needs three things: stuck, asked for, and the start
// completed.
void GameScene::showStuck(bool on, bool sound) {
  setShown(getChildByName("nukasi_mc"), on);
  if (on && sound && _start_end == 1) Main::playSE("SE_TUTI");
}

// Describes the assembly to the rules, indexed from 1 like the tables. The positions are in the
// scene's coordinates, the same as those of the carried sprite, so upCheck can compare them
// directly.
std::vector<PuzzleRules::Place> GameScene::places() const {
  std::vector<PuzzleRules::Place> out(static_cast<std::size_t>(max_parts_) + 1);
  for (int p = 1; p <= max_parts_; ++p) {
    const PlaceArt& art = places_[static_cast<std::size_t>(p)];
    auto& place = out[static_cast<std::size_t>(p)];
    place.hasPicture = art.picture != nullptr;
    place.shown = art.picture && art.picture->visible();
    const rt::Point pos = placePoint(p);
    place.x = pos.x;
    place.y = pos.y;
  }
  return out;
}

// Adds the offsets of slot, strip and container, which gives scene coordinates as long as none of
// them is scaled or turned: 500, -300 and 20 give 220. The value follows the scrolling, so it
// holds only for the moment it is asked. Without art the result is 0, 0.
rt::Point GameScene::slotPoint(int part) const {
  if (part < 1 || part > max_parts_ || stripParts_.empty()) return {};
  const rt::DisplayObject* slot = stripParts_[static_cast<std::size_t>(part)];
  const rt::DisplayObject* box = runner_ ? runner_->parent() : nullptr;
  if (!slot || !box) return {};
  return {slot->x() + runner_->x() + box->x(), slot->y() + runner_->y() + box->y()};
}

rt::Point GameScene::placePoint(int place) const {
  if (place < 1 || place > max_parts_ || places_.empty()) return {};
  const rt::DisplayObject* pic = places_[static_cast<std::size_t>(place)].picture;
  const rt::DisplayObject* zoom = anser_ ? anser_->parent() : nullptr;
  if (!pic || !zoom) return {};
  return {pic->x() + anser_->x() + zoom->x(), pic->y() + anser_->y() + zoom->y()};
}

bool GameScene::placeShown(int place) const {
  if (place < 1 || place > max_parts_ || places_.empty()) return false;
  const rt::DisplayObject* pic = places_[static_cast<std::size_t>(place)].picture;
  return pic && pic->visible();
}

bool GameScene::partOnStrip(int part) const {
  if (part < 1 || part > max_parts_ || stripParts_.empty()) return false;
  const rt::DisplayObject* slot = stripParts_[static_cast<std::size_t>(part)];
  return slot && slot->visible();
}

// Counts flights into a place and back to the strip; a part held by the finger has stat 1 and does
// not count.
bool GameScene::flying() const {
  return std::any_of(catch_parts.begin(), catch_parts.end(), [](const auto& s) { return s->stat >= 2; });
}

// An index outside the pool stands for nothing held. It is tested against the real size, so it
// also gives null after _delete has emptied the pool.
CatchParts* GameScene::held() const {
  if (touch_catch < 0 || touch_catch >= static_cast<int>(catch_parts.size())) return nullptr;
  return catch_parts[static_cast<std::size_t>(touch_catch)].get();
}

const CatchParts* GameScene::heldSprite() const { return held(); }

rt::Point GameScene::pointer() const {
  // A scene that is not on a stage falls back to the shared one, so the pointer can still be read.
  const rt::Stage* s = stage();
  return globalToLocal(s ? s->pointer() : rt::Stage::get().pointer());
}

// --- leaving, suspension ---

void GameScene::_remove() { loop_.leave(); }

// Takes the scene apart. The tables go before anser_ and runner_, since they point at drawings
// which those own. The pop-ups are told to stop before they are removed and released. With rules_
// empty, later calls of the frame step, the buttons or _chudan find nothing to do.
void GameScene::_delete() {
  for (const auto& sprite : catch_parts) sprite->_remove();
  catch_parts.clear();
  effect_hamari.clear();
  effect_catch.clear();
  places_.clear();
  stripParts_.clear();
  move_no_arr.clear();
  if (fade_pop) fade_pop->_remove();
  fade_pop.reset();
  const auto drop = [this](auto& pop) {
    if (!pop) return;
    pop->_remove();
    removeChild(pop.get());
    pop.reset();
  };
  drop(back_pop);
  drop(reset_pop);
  drop(doga_pop);
  drop(dogago_pop);
  drop(clear_pop);
  if (hint_mc) hint_mc->_remove();
  hint_mc.reset();
  clear_mc.reset();
  clear_target.reset();
  if (myScroll) myScroll->_remove();
  myScroll.reset();
  anser_.reset();
  runner_.reset();
  rules_.reset();
  removeChildren();
}

void GameScene::_taiki() { loop_.hold(); }

void GameScene::_fukki() { loop_.on(); }

void GameScene::_chudan() {
  // Stores the progress. For a stage that failed to open there is none, so the save stays as it
  // was.
  if (rules_ && main && main->so) rules_->_chudan(*main->so);
}

// Time has passed while the scene was inactive, and the frame step may not be refreshing the
// clock, so it is set anew here.
void GameScene::_active() { refreshPlayClock(); }
