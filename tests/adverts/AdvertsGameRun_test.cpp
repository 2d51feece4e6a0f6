// The adverts inside the whole game on the desktop, with its API host on the loopback server
// answering the ad unit ids: the SDK's start once the title is left, the rewarded video of the hint
// ended by the simulator's buttons while the game stands still, and the scene-change video under
// the loading cover.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adverts/AdManager.h"
#include "adverts/AppLovinMax.h"
#include "adverts/MaxExtension.h"
#include "adverts/MaxStub.h"
#include "adverts/MaxStubAdView.h"
#include "adverts/MaxStubBannerAdView.h"
#include "adverts/MaxStubVideoAdView.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/SpineFixture.h"
#include "runtime/display/Graphics.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/launch/LaunchOptions.h"
#include "runtime/testing/Harness.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"
#include "savedata/MyFileObject.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"
#include "screens/ViewScene.h"
#include "puzzle/GameScene.h"

namespace {

using rt::testkit::ScriptedAnswer;

const std::string kIds = "max_re_and=RV1&max_in_and=IS1&max_ban_and=BN1&max_rec_and=MR1";

// One run of the game, its API host on the loopback server.
struct AdvertRun : spine::AppFolder {
  explicit AdvertRun(std::string ids = kIds, rt::Point screen = {640, 1120}) {
    harness.stage().setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    server.script("/api_v1/get_max.php", ScriptedAnswer{.body = std::move(ids)});
    rt::LaunchOptions options;
    options.apiHost = "127.0.0.1:" + std::to_string(server.port());
    rt::LaunchOptions::setCurrent(options);
    app = harness.start<Main>();
    rt::testkit::settleUntil([&] { return ads().mediation()->completedApi(); }, 10000);
  }

  AdManager& ads() { return *app->adManager; }
  AppLovinMax& controller() { return *ads().mediation(); }
  MaxStub* stub() { return controller().bridge() ? controller().bridge()->stub() : nullptr; }
  SceneController& scenes() { return *app->sceneController; }
  const SceneClass* live() { return scenes().getStartClass(); }
  void runTo(const SceneClass* c) {
    if (live() != c) scenes().toScene(c);
    ASSERT_TRUE(harness.stepUntil([&] { return live() == c && !scenes().isChanging(); }, 400));
    harness.step(2);
  }
  // Title, then the stage select; the desktop's identifier arrives 1000 ms after that change.
  void toSelect() {
    runTo(SceneClass::of<TitleScene>());
    runTo(SceneClass::of<SelectScene>());
    harness.advanceMs(1500);
    harness.step();
  }
  // Stages 1_1 .. 1_n cleared (3) in the save map.
  void clearStages(int n) {
    const rt::Value clear = app->so->data->get("clear_data");
    for (int s = 1; s <= n; ++s) clear[1].set(static_cast<std::size_t>(s), 3);
  }
  bool delivered(const std::string& event) { return harness.traced("イベント送信完了 @ Event: " + event); }

  rt::testkit::TestHttpsServer server;
  rt::testkit::TrustTestServer trust{server};
  rt::Harness harness{24};
  std::shared_ptr<Main> app;
};

TEST(AdvertsGameRun, TheSdkStartsOnceTheOptInChainHasTheIdentifier) {
  AdvertRun run;
  run.runTo(SceneClass::of<TitleScene>());
  EXPECT_EQ(run.controller().bridge(), nullptr) << "the title never has SDK adverts";
  run.runTo(SceneClass::of<SelectScene>());
  EXPECT_EQ(run.controller().bridge(), nullptr) << "the identifier is still on its way";
  run.harness.advanceMs(1100);
  ASSERT_NE(run.stub(), nullptr);
  EXPECT_TRUE(run.controller().initializedSdk());
  EXPECT_TRUE(run.ads().isReadyRewardedAd());
  EXPECT_TRUE(run.ads().isReadyInterstitial());
  EXPECT_TRUE(run.ads().isReadyRectan());
  ASSERT_NE(run.stub()->bannerView(), nullptr);
  ASSERT_NE(run.stub()->rectangleView(), nullptr);
  EXPECT_EQ(run.stub()->rectangleView()->parent(), nullptr) << "made and hidden";
  EXPECT_EQ(run.server.requestCount("/api_v1/get_max.php"), 1u);
}

TEST(AdvertsGameRun, TheHintsVideoHoldsTheGameUntilOneSecondAfterItsClose) {
  struct Case {
    const char* intent;
    std::int64_t watchMs;
    rt::Point button;
    const char* result;
    bool resultWaits;
  };
  const Case cases[] = {
      {"watched to the end", 2000, {185, 635}, "finished", true},
      {"interrupted", 2000, {455, 635}, "canceled", true},
      {"closed with x before 15 s", 5000, {595, 45}, "canceled", true},
      {"closed with x after 15 s", 15500, {595, 45}, "finished", true},
      {"failed to play", 2000, {320, 735}, "failed", false},
  };
  for (const Case& c : cases) {
    AdvertRun run;
    run.toSelect();
    ASSERT_TRUE(run.ads().isReadyRewardedAd()) << c.intent;
    std::vector<std::string> results;
    bool pausedAtResult = true;
    run.ads().playRewardedAd("Hint", [&](const std::string& r) {
      results.push_back(r);
      pausedAtResult = run.app->chudanFlg == 1;
    });
    EXPECT_EQ(run.app->chudanFlg, 1) << c.intent;
    EXPECT_EQ(run.harness.stage().frameRate(), 0) << c.intent;
    ASSERT_NE(run.stub()->videoView(), nullptr) << c.intent;
    EXPECT_EQ(run.stub()->videoView()->adUnitIdText(), "AdUnitId: RV1") << c.intent;
    const auto frames = run.harness.frames();
    run.harness.advanceMs(c.watchMs);
    EXPECT_EQ(run.harness.frames(), frames) << c.intent << ": no frame runs";
    run.harness.press(c.button);
    run.harness.release(c.button);
    run.harness.step();  // delivered on the next tick of the paused runtime
    EXPECT_EQ(run.stub()->videoView()->parent(), nullptr) << c.intent << ": closed";
    if (c.resultWaits) {
      run.harness.advanceMs(999);
      EXPECT_TRUE(results.empty()) << c.intent << ": at 999 ms";
      EXPECT_EQ(run.app->chudanFlg, 1) << c.intent;
      run.harness.advanceMs(1);
    }
    EXPECT_EQ(results, std::vector<std::string>{c.result}) << c.intent;
    EXPECT_FALSE(pausedAtResult) << c.intent << ": the game resumed before the result";
    EXPECT_FALSE(MainShori::chudanSystemFlg) << c.intent;
    run.harness.step(3);
    EXPECT_GT(run.harness.frames(), frames) << c.intent;
    EXPECT_EQ(run.delivered("RV-Hint"), std::string(c.result) == "finished") << c.intent;
  }
}

TEST(AdvertsGameRun, TheSceneChangeVideoPlaysUnderTheCoverAndTheNewSceneWaitsForIt) {
  AdvertRun run;
  run.clearStages(3);
  run.toSelect();
  run.harness.advanceMs(120 * 1000);
  run.scenes().toScene(SceneClass::of<ViewScene>());
  ASSERT_TRUE(run.harness.stepUntil([&] { return run.ads().isPlayingInterstitial(); }, 200));
  EXPECT_EQ(run.app->chudanFlg, 1);
  EXPECT_EQ(run.stub()->videoView()->adUnitIdText(), "AdUnitId: IS1");
  run.harness.advanceMs(3000);
  EXPECT_TRUE(run.scenes().isChanging()) << "the cover holds while the video plays";
  run.harness.press({320, 635});
  run.harness.release({320, 635});
  run.harness.step();
  EXPECT_EQ(run.app->chudanFlg, 0);
  EXPECT_EQ(run.ads().getLastInterSec(), 0) << "the clock restarts";
  EXPECT_EQ(run.ads().getLastInterChangeCnt(), 0);
  ASSERT_TRUE(run.harness.stepUntil([&] { return !run.scenes().isChanging(); }, 200));
  EXPECT_EQ(run.live(), SceneClass::of<ViewScene>());
  run.harness.step(2);
  EXPECT_TRUE(run.delivered("IS-SceneChange"));
}

TEST(AdvertsGameRun, NoSceneChangeVideoWithoutTheConditions) {
  struct Case {
    const char* intent;
    int cleared;
    std::int64_t waitSec;
    bool toPuzzle;
    bool noAds;
  };
  const Case cases[] = {
      {"two stages cleared", 2, 121, false, false},
      {"119 s since the last one", 3, 119, false, false},
      {"stage select to the puzzle", 3, 121, true, false},
      {"no-ads mode", 3, 121, false, true},
  };
  for (const Case& c : cases) {
    AdvertRun run;
    run.clearStages(c.cleared);
    if (c.noAds) run.app->so->data->set("noad", 1);
    run.toSelect();
    run.harness.advanceMs(c.waitSec * 1000 - run.ads().getLastInterSec() * 1000);
    if (c.toPuzzle) {
      run.app->NEXT_WORLD = 1;
      run.app->NEXT_STAGE = 1;
    }
    run.scenes().toScene(c.toPuzzle ? SceneClass::of<GameScene>() : SceneClass::of<ViewScene>());
    bool played = false;
    run.harness.stepUntil([&] {
      played = played || run.ads().isPlayingInterstitial();
      return !run.scenes().isChanging();
    }, 400);
    EXPECT_FALSE(played) << c.intent;
    EXPECT_EQ(run.app->chudanFlg, 0) << c.intent;
  }
}

TEST(AdvertsGameRun, TheRectangleLiesOnItsTargetInAnyWindow) {
  for (rt::Point screen : {rt::Point{640, 1120}, rt::Point{1000, 1400}, rt::Point{900, 900}}) {
    AdvertRun run(kIds, screen);
    run.toSelect();
    ASSERT_TRUE(run.ads().isReadyRectan());
    // A placeholder inside a pop-up, as the completion pop-up's is.
    auto pop = std::make_shared<rt::Sprite>();
    pop->setX(40);
    pop->setY(200);
    auto placeholder = std::make_shared<rt::Shape>();
    placeholder->graphics().beginFill(0x808080);
    placeholder->graphics().drawRect(0, 0, 300, 250);
    placeholder->graphics().endFill();
    placeholder->setX(130);
    placeholder->setY(180);
    pop->addChild(placeholder);
    run.app->addChild(pop);
    run.ads().showRectan(placeholder.get());
    MaxStubAdView* view = run.stub()->rectangleView();
    ASSERT_NE(view->parent(), nullptr) << screen.x << " x " << screen.y;
    const rt::Rectangle want = placeholder->getBounds(&run.harness.stage());
    const rt::Rectangle got = view->getBounds(&run.harness.stage());
    EXPECT_NEAR(got.x, want.x, 1) << screen.x << " x " << screen.y;
    EXPECT_NEAR(got.y, want.y, 1) << screen.x << " x " << screen.y;
    EXPECT_NEAR(got.width, want.width, 1) << screen.x << " x " << screen.y;
    EXPECT_NEAR(got.height, want.height, 1) << screen.x << " x " << screen.y;
    run.ads().closeRectan();
    EXPECT_EQ(view->parent(), nullptr);
  }
}

}  // namespace
