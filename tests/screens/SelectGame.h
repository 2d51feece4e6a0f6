// The whole game booted on the headless harness with its own app-storage folder, taken to the
// stage select from a save that a test writes through the store: first-run data plus the states,
// keys and flags the test names. The save file on disk is read back through the folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "framework/SpineFixture.h"
#include "puzzle/ClearPop.h"
#include "puzzle/GameScene.h"
#include "runtime/core/Event.h"
#include "support/PuzzleDriver.h"
#include "adverts/AdManager.h"
#include "framework/FadePop.h"
#include "framework/Main.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "runtime/core/Value.h"
#include "runtime/testing/Harness.h"
#include "runtime/sound/SoundLog.h"
#include "screens/HakoMC.h"
#include "screens/HakoMC31.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"

namespace selecttest {

// The title's start button and the completion pop-up's close button (README).
inline constexpr rt::Point kTitleStart{320, 850};
inline constexpr rt::Point kClearClose{180, 962};

// The progress a test starts from: first-run data with these changes.
struct Progress {
  std::map<std::pair<int, int>, int> states;  // (world, stage) -> state
  int keys[4] = {0, 1, 1, 1};
  int clearWorld = 0, clearStage = 0;
  int reviewFlg = 0, viewNew = 0, lastKumipa = 0;
  std::function<void(const rt::ObjectPtr&)> more;

  // Every stage of worlds 1-6 cleared up to and including stage number `upTo`.
  Progress& cleared(int upTo) {
    for (int n = 1; n <= upTo; ++n) states[{(n - 1) / 5 + 1, (n - 1) % 5 + 1}] = 3;
    return *this;
  }
};

// Every stage of worlds 1-6 cleared, the last of them (6_5) just now, the rating prompt answered:
// the stage select of this visit reveals the final box.
inline Progress thirtiethJustCleared() {
  Progress p;
  p.cleared(30);
  p.clearWorld = 6;
  p.clearStage = 5;
  p.reviewFlg = 1;
  return p;
}

class SelectGame {
 public:
  explicit SelectGame(double fps = 24) : harness(fps) {
    app = harness.start<Main>();
    EXPECT_TRUE(harness.stepUntil([&] { return live() == SceneClass::of<TitleScene>(); }, 200));
    harness.step(10);
  }
  ~SelectGame() {
    if (keptAds) app->adManager = std::move(keptAds);
  }

  SceneController& scenes() { return *app->sceneController; }
  const SceneClass* live() { return scenes().getStartClass(); }
  SelectScene* scene() { return dynamic_cast<SelectScene*>(scenes().getStartScene()); }

  // Writes the progress into the save map and flushes it.
  void write(const Progress& p) {
    const rt::Value d(app->so->data);
    for (const auto& [ws, v] : p.states) d.get("clear_data")[ws.first].set(static_cast<std::size_t>(ws.second), v);
    for (int k = 1; k <= 3; ++k) d.get("kagi_su").set(static_cast<std::size_t>(k), p.keys[k]);
    d.set("clear_world", p.clearWorld);
    d.set("clear_stage", p.clearStage);
    d.set("reviewFlg", p.reviewFlg);
    d.set("view_new", p.viewNew);
    d.set("last_kumipa_flg", p.lastKumipa);
    if (p.more) p.more(app->so->data);
    app->so->flush();
  }
  // Uses another advert source; the game's own comes back at the end.
  template <class Ads>
  Ads& useAds(std::unique_ptr<Ads> ads) {
    Ads& ref = *ads;
    keptAds = std::move(app->adManager);
    app->adManager = std::move(ads);
    return ref;
  }
  // The title left with its start button once its intro rests; the stage select made and started
  // (its fall-in runs).
  void toSelect() {
    auto* title = dynamic_cast<TitleScene*>(scenes().getStartScene());
    ASSERT_NE(title, nullptr);
    auto* intro = dynamic_cast<rt::MovieClip*>(title->getChildByName("_anim"));
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(harness.stepUntil([&] { return intro->currentFrame() == intro->totalFrames(); }, 200));
    startTapFrame = static_cast<int>(harness.frames()) + 1;
    tapAt(kTitleStart);
    ASSERT_TRUE(harness.stepUntil([&] { return live() == SceneClass::of<SelectScene>(); }, 300));
  }
  // Steps until the fall-in has ended and the controls show; answers the frames it took.
  int arrive() {
    int frames = 0;
    while (frames < 300 && !(scene() && scene()->fadePop() && scene()->fadePop()->_is_stat() == 0)) {
      harness.step();
      ++frames;
    }
    EXPECT_LT(frames, 300);
    return frames;
  }
  // Another visit: a new stage select made from the save map as it stands, up to its arrival.
  void revisit() {
    scenes().toScene(SceneClass::of<SelectScene>());
    ASSERT_TRUE(harness.stepUntil([&] { return !scenes().isChanging(); }, 300));
    arrive();
  }
  // The app suspended and resumed a moment later, as a phone or the window's focus does it.
  void suspend() { harness.stage().dispatchEvent(rt::Event(std::string(rt::events::DEACTIVATE))); }
  void resume() {
    harness.advanceMs(1000);
    harness.stage().dispatchEvent(rt::Event(std::string(rt::events::ACTIVATE)));
  }
  // The live puzzle played to its clear and its completion pop-up closed; back on the stage
  // select, which has been made (its fall-in runs).
  void clearTheStage() {
    PuzzleDriver drive(harness, *app);
    ASSERT_TRUE(harness.stepUntil([&] { return drive.started(); }, 400));
    drive.settle();
    GameScene& puzzle = *drive.scene();
    ASSERT_TRUE(drive.playToEnd());
    ASSERT_TRUE(harness.stepUntil([&] { return puzzle.clear_flg == 2 && puzzle.clearPop(); }, 400));
    ASSERT_TRUE(harness.stepUntil([&] { return puzzle.clearPop()->currentFrame() == ClearPop::kLastFrame; }, 300));
    harness.step(24 * 6);  // the buttons rest
    tapAt(kClearClose);
    ASSERT_TRUE(harness.stepUntil([&] { return live() == SceneClass::of<SelectScene>() && scene(); }, 400));
  }
  GameScene* puzzle() { return dynamic_cast<GameScene*>(scenes().getStartScene()); }
  void settle() { harness.advanceMs(2); }
  void tapAt(rt::Point p) {
    harness.tap(p);
    settle();
  }
  // The centre of a box of the stage select on the screen.
  rt::Point boxCentre(int n) {
    auto* holder = n == SelectScene::kFinal ? scene()->finalBox()->getChildByName("hako_mc")
                                            : scene()->box(n)->getChildByName("hako_mc");
    return rt::Harness::centreOf(*holder);
  }
  void tapBox(int n) { tapAt(boxCentre(n)); }
  bool tapOn(const std::string& pathInScene) {
    auto* obj = dynamic_cast<rt::DisplayObjectContainer*>(scene())->findByPath(pathInScene);
    if (!obj) return false;
    tapAt(rt::Harness::centreOf(*obj));
    return true;
  }
  std::size_t played(const std::string& effect) const {
    const std::string sound = effect.rfind("SE_OKU", 0) == 0 ? "SE_OKU" : effect;
    return sounds.of(rt::SoundLog::Kind::Play, sound).size();
  }
  rt::ObjectPtr disk() const { return folder.primaryOnDisk(); }
  int diskState(int w, int s) const { return rt::Value(disk()).get("clear_data")[w][s].toInt(); }
  int diskKeys(int k) const { return rt::Value(disk()).get("kagi_su")[k].toInt(); }
  int diskInt(const char* key) const { return rt::Value(disk()).get(key).toInt(); }
  // The newer of the store's two copies: a save made during a suspension goes to the second one.
  rt::ObjectPtr saved() const { return folder.newestOnDisk(); }
  int savedInt(const char* key) const { return rt::Value(saved()).get(key).toInt(); }

  spine::AppFolder folder;
  rt::Harness harness;
  rt::SoundLog sounds;
  std::shared_ptr<Main> app;
  std::unique_ptr<AdManager> keptAds;
  int startTapFrame = 0;  // the frame whose input took the title's start tap
};

}  // namespace selecttest
