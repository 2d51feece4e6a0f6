// When a scene change may show an interstitial: the application object's policy (previous and
// next scene, cleared stages, time since the last one), the controller's own check of the advert
// modes and of what is ready, and the frames of a change that shows one.
#include <gtest/gtest.h>

#include "framework/Loading.h"
#include "puzzle/GameScene.h"
#include "runtime/core/Runtime.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"
#include "screens/ViewScene.h"
#include "SpineFixture.h"

namespace {

using namespace spine;

// Moves the clock with no frames (as while the app sits on one screen doing nothing).
void idle(std::int64_t ms) {
  auto& loop = rt::Runtime::get().loop();
  const double fps = loop.frameRate();
  // At frame rate 0 the clock can advance without running a frame. The old rate is read first and
  // put back afterwards, so that later steps run frames again.
  loop.setFrameRate(0);
  loop.advanceBy(ms);
  loop.setFrameRate(fps);
}

void clearStages(Main& app, std::initializer_list<std::pair<int, int>> stages) {
  // The writes go through this handle into the save data that the policy reads. A pair {7, 1} sets
  // entry 1 of world 7 to 3, which counts as one cleared stage.
  const rt::Value clear = app.so->data->get("clear_data");
  for (auto [w, s] : stages) clear[w].set(static_cast<std::size_t>(s), 3);
}

TEST(InterAdPolicy, AllowsAnInterstitialOnlyAfterThreeClearsAnd120Seconds) {
  const SceneClass* title = SceneClass::of<TitleScene>();
  const SceneClass* select = SceneClass::of<SelectScene>();
  const SceneClass* game = SceneClass::of<GameScene>();
  const SceneClass* view = SceneClass::of<ViewScene>();
  struct Case {
    const char* intent;
    const SceneClass* before;
    const SceneClass* next;
    std::initializer_list<std::pair<int, int>> cleared;
    int seconds;
    bool allowed;
  };
  const Case cases[] = {
      {"the first scene of the run", nullptr, title, {{1, 1}, {1, 2}, {1, 3}}, 600, false},
      {"stage select to the puzzle never", select, game, {{1, 1}, {1, 2}, {1, 3}}, 600, false},
      {"fewer than three clears", game, select, {{1, 1}, {1, 2}}, 600, false},
      {"119 s since the last one", game, select, {{1, 1}, {1, 2}, {1, 3}}, 119, false},
      {"120 s since the last one", game, select, {{1, 1}, {1, 2}, {1, 3}}, 120, true},
      {"the trophy stage counts", title, select, {{1, 1}, {6, 5}, {7, 1}}, 120, true},
      {"the gallery to the puzzle is no exception", view, game, {{2, 1}, {3, 1}, {4, 1}}, 120, true},
      {"a retry of the puzzle", game, game, {{1, 1}, {1, 2}, {1, 3}}, 300, true},
  };
  // Every row gets its own folder, harness and application, so neither cleared stages nor advert
  // times carry over from the row before.
  for (const Case& c : cases) {
    AppFolder folder;
    rt::Harness h;
    auto app = h.start<Main>();
    clearStages(*app, c.cleared);
    // At 2350 ms this idles 650 ms and lands on 3000. On an exact second it idles a full 1000 ms,
    // which does no harm because the count starts afterwards.
    idle(1000 - h.nowMs() % 1000);  // on a whole second, so the seconds below are exact
    // The reset starts the count of seconds, so it must come after the alignment and before the
    // idle time under test. Otherwise the rows with 119 and 120 seconds would not sit on either
    // side of the limit.
    app->adManager->resetInterAdCondition();
    idle(c.seconds * 1000);
    EXPECT_EQ(app->interAdCheckCallback(c.before, c.next), c.allowed) << c.intent;
  }
}

TEST(InterAdPolicy, LogsWhatItDecidedFrom) {
  AppFolder folder;
  rt::Harness h;
  auto app = h.start<Main>();
  // These two calls are the 2 in the expected scene change line, and the 7000 ms below are the 7
  // seconds in the two lines about elapsed time.
  app->adManager->addSceneChangeCnt();
  app->adManager->addSceneChangeCnt();
  idle(7000);
  // Capturing starts after the setup, because the whole list of lines is compared and a startup
  // message in it would fail the test.
  rt::TraceCapture trace;
  app->interAdCheckCallback(SceneClass::of<TitleScene>(), SceneClass::of<SelectScene>());
  const std::vector<std::string> expected = {
      "[Main] ************** interAdCheckCallback ***************",
      "[Main] 前のシーン: TitleScene",
      "[Main] 次のシーン: SelectScene",
      "[Main] 前回インステ表示してからのシーンチェンジ数: 2",
      "[Main] 前回インステ表示してから経過した秒数: 7",
      "[Main] 前回リワード表示してから経過した秒数: 7",
  };
  EXPECT_EQ(trace.lines(), expected);
}

// The inner clip of the cover: 1 plain, 2 "an advert comes next".
int coverVariant(const SceneController& c) {
  auto* in = c.loading->child<rt::MovieClip>("_in");
  // 0 stands for a cover without the inner clip, so it matches neither variant and the expectation
  // fails instead of reading through null.
  return in ? in->currentFrame() : 0;
}

TEST(InterAdPolicy, TheControllerShowsNothingInStoreReviewOrNoAdsModeOrWithNothingReady) {
  struct Case {
    const char* intent;
    bool sinsa, noad, overlayShown, video, rectan;
    const char* started;  // what the change starts after its gate, "" for nothing
  };
  const Case cases[] = {
      {"a ready video interstitial", false, false, false, true, true, "playInterstitial SceneChange SceneChange"},
      {"else a ready static one", false, false, false, false, true, "_start_interAdMC SceneChange"},
      {"nothing ready", false, false, false, false, false, ""},
      {"store-review mode", true, false, false, true, true, ""},
      {"no-ads mode", false, true, false, true, true, ""},
      {"the static interstitial is up already", false, false, true, true, true, ""},
  };
  for (const Case& c : cases) {
    ControllerRig rig;
    rig.startOn(SceneClass::of<ProbeA>());
    // The policy agrees in every row, so what differs between the rows is left to the controller's
    // own check.
    rig.policy = true;
    rig.ads->sinsa = c.sinsa;
    rig.main->so->data->set("noad", c.noad ? 1 : 0);
    rig.ads->interMCShown = c.overlayShown;
    rig.ads->videoReady = c.video;
    rig.ads->rectanReady = c.rectan;
    rig.controller->toScene(SceneClass::of<ProbeB>());
    const bool shows = *c.started != '\0';
    // The cover's variant is already chosen when toScene() returns, so the player sees the notice
    // before the advert itself starts.
    EXPECT_EQ(coverVariant(*rig.controller), shows ? 2 : 1) << c.intent;
    // The flag is cleared after that choice, since the last row needs it set while the controller
    // decides. The calls are emptied so that the list holds what happens from here on.
    rig.ads->interMCShown = false;
    rig.ads->calls.clear();
    rig.harness.step(40);
    std::vector<std::string> started;
    for (const auto& call : rig.ads->calls) {
      // rfind() with position 0 tests for a prefix. Calls that do not start an advert are left out
      // of the comparison.
      if (call.rfind("play", 0) == 0 || call.rfind("_start", 0) == 0) started.push_back(call);
    }
    EXPECT_EQ(started, shows ? std::vector<std::string>{c.started} : std::vector<std::string>{}) << c.intent;
  }
}

TEST(InterAdPolicy, AVideoInterstitialStartsTwelveFramesAfterTheGateAndHoldsTheCover) {
  ControllerRig rig;
  rig.startOn(SceneClass::of<ProbeA>());
  rig.policy = true;
  rig.ads->videoReady = true;
  // This puts the count above 0, so that the 0 expected after the video proves a reset.
  rig.ads->addSceneChangeCnt();
  rig.controller->toScene(SceneClass::of<ProbeB>());
  rig.ads->calls.clear();
  int frame = 0;
  // Steps until the latest call is the start of the video, counting frames. The limit of 100 ends
  // the test if no video ever starts.
  while (rig.ads->calls.empty() || rig.ads->calls.back().rfind("play", 0) != 0) {
    rig.harness.step();
    ASSERT_LT(++frame, 100);
  }
  EXPECT_EQ(frame, 20 + 12) << "gate in frame 20; one frame sets the wait up, ten count it";
  rig.harness.step(30);
  EXPECT_EQ(countOf("ProbeB._start"), 0) << "held while the video plays";
  EXPECT_EQ(rig.controller->loading->currentFrame(), BaseLoading::kHoldFrame);
  rig.ads->endVideo("finished");
  EXPECT_EQ(rig.ads->getLastInterChangeCnt(), 0) << "a watched interstitial resets the conditions";
  EXPECT_EQ(rig.frameOf("ProbeB._start"), 1) << "the cover lifts in the next frame";
}

TEST(InterAdPolicy, AFailedVideoFallsBackToAReadyStaticInterstitial) {
  for (const bool staticReady : {true, false}) {
    ControllerRig rig;
    rig.startOn(SceneClass::of<ProbeA>());
    rig.policy = true;
    rig.ads->videoReady = true;
    rig.ads->rectanReady = staticReady;
    rig.controller->toScene(SceneClass::of<ProbeB>());
    rig.harness.stepUntil([&] { return rig.ads->playing; });
    // Emptied while the video plays, so that the list compared below holds just what the failure
    // sets off.
    rig.ads->calls.clear();
    rig.ads->endVideo("failed");
    if (staticReady) {
      EXPECT_EQ(rig.ads->calls, std::vector<std::string>{"_start_interAdMC SceneChange"});
      rig.harness.step(30);
      EXPECT_EQ(countOf("ProbeB._start"), 0) << "held until the player closes it";
      rig.ads->interMCShown = false;
    }
    // With a static interstitial the count starts when it is closed, without one directly at the
    // failure. In both cases the next scene starts one frame later.
    EXPECT_EQ(rig.frameOf("ProbeB._start"), 1) << (staticReady ? "closed" : "none ready");
  }
}

}  // namespace
