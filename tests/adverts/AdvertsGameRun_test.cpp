// The adverts inside the whole game on the desktop, with its API host on the loopback server
// answering the ad unit ids: the SDK's start once the title is left, the rewarded video of the hint
// ended by the simulator's buttons while the game stands still, and the scene-change video under
// the loading cover.
#include <gtest/gtest.h>

#include "AdvertRun.h"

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
#include "puzzle/DogaPop.h"
#include "puzzle/GameScene.h"
#include "puzzle/HintMC.h"
#include "support/PopupReference.h"
#include "support/PuzzleDriver.h"
#include "runtime/render/FrameShot.h"

namespace {

using rt::testkit::ScriptedAnswer;

using adrun::AdvertRun;
using adrun::kIds;

// Follows the start in its order: the ad unit ids are already fetched when the run is built, the
// title brings no bridge, and the stage select brings one only after the identifier has arrived.
TEST(AdvertsGameRun, TheSdkStartsOnceTheOptInChainHasTheIdentifier) {
  AdvertRun run;
  run.runTo(SceneClass::of<TitleScene>());
  EXPECT_EQ(run.controller().bridge(), nullptr) << "the title never has SDK adverts";
  run.runTo(SceneClass::of<SelectScene>());
  EXPECT_EQ(run.controller().bridge(), nullptr) << "the identifier is still on its way";
  // The identifier comes 1000 ms after the change to the stage select, so 1100 ms is just past it.
  run.harness.advanceMs(1100);
  // Stops the test here if there is no stub, since the lines below go through the pointer.
  ASSERT_NE(run.stub(), nullptr);
  EXPECT_TRUE(run.controller().initializedSdk());
  EXPECT_TRUE(run.ads().isReadyRewardedAd());
  EXPECT_TRUE(run.ads().isReadyInterstitial());
  EXPECT_TRUE(run.ads().isReadyRectan());
  ASSERT_NE(run.stub()->bannerView(), nullptr);
  ASSERT_NE(run.stub()->rectangleView(), nullptr);
  EXPECT_EQ(run.stub()->rectangleView()->parent(), nullptr) << "made and hidden";
  // The answer fetched at boot serves the whole run: neither scene change asks for the ids again.
  EXPECT_EQ(run.server.requestCount("/api_v1/get_max.php"), 1u);
}

// Plays the rewarded video once for each way it can end. While it is shown the frame rate is 0 and
// the application is marked as paused; the close removes the view at once, but the result waits
// another 1000 ms, except for a failure, which is reported with the close.
TEST(AdvertsGameRun, TheHintsVideoHoldsTheGameUntilOneSecondAfterItsClose) {
  struct Case {
    const char* intent;
    std::int64_t watchMs;
    rt::Point button;
    const char* result;
    bool resultWaits;
  };
  // The x gives two results by time watched: 5000 ms is canceled and 15500 ms is finished, one on
  // each side of 15 s. The last row alone has no wait.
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
    // Starts as true, so a callback that never runs fails the later check as well.
    bool pausedAtResult = true;
    run.ads().playRewardedAd("Hint", [&](const std::string& r) {
      results.push_back(r);
      // Read inside the callback, because the order matters: the game must already be running when
      // the result is handed over.
      pausedAtResult = run.app->chudanFlg == 1;
    });
    EXPECT_EQ(run.app->chudanFlg, 1) << c.intent;
    EXPECT_EQ(run.harness.stage().frameRate(), 0) << c.intent;
    ASSERT_NE(run.stub()->videoView(), nullptr) << c.intent;
    EXPECT_EQ(run.stub()->videoView()->adUnitIdText(), "AdUnitId: RV1") << c.intent;
    // Taken after the pause began, so an equal count later means that no frame ran during the
    // video.
    const auto frames = run.harness.frames();
    run.harness.advanceMs(c.watchMs);
    EXPECT_EQ(run.harness.frames(), frames) << c.intent << ": no frame runs";
    run.harness.press(c.button);
    run.harness.release(c.button);
    run.harness.step();  // delivered on the next tick of the paused runtime
    EXPECT_EQ(run.stub()->videoView()->parent(), nullptr) << c.intent << ": closed";
    if (c.resultWaits) {
      // 999 ms and then 1 ms pin the wait to exactly 1000 ms: no result before it, the result at
      // it.
      run.harness.advanceMs(999);
      EXPECT_TRUE(results.empty()) << c.intent << ": at 999 ms";
      EXPECT_EQ(run.app->chudanFlg, 1) << c.intent;
      run.harness.advanceMs(1);
    }
    EXPECT_EQ(results, std::vector<std::string>{c.result}) << c.intent;
    EXPECT_FALSE(pausedAtResult) << c.intent << ": the game resumed before the result";
    EXPECT_FALSE(MainShori::chudanSystemFlg) << c.intent;
    // Frames must advance again, which shows that the frame rate came back and not just the flag.
    run.harness.step(3);
    EXPECT_GT(run.harness.frames(), frames) << c.intent;
    // The event is sent for a finished video only, so a canceled or failed one must leave no such
    // line in the log.
    EXPECT_EQ(run.delivered("RV-Hint"), std::string(c.result) == "finished") << c.intent;
  }
}

// Meets the conditions that the next test breaks one by one: three cleared stages, at least 120 s
// since the last interstitial, and a change that does not lead to the puzzle.
TEST(AdvertsGameRun, TheSceneChangeVideoPlaysUnderTheCoverAndTheNewSceneWaitsForIt) {
  AdvertRun run;
  run.clearStages(3);
  run.toSelect();
  // The pointer moves every 30 s, otherwise the idle interstitial could appear and restart the
  // clock.
  run.busyFor(120 * 1000);
  run.scenes().toScene(SceneClass::of<ViewScene>());
  ASSERT_TRUE(run.harness.stepUntil([&] { return run.ads().isPlayingInterstitial(); }, 200));
  EXPECT_EQ(run.app->chudanFlg, 1);
  EXPECT_EQ(run.stub()->videoView()->adUnitIdText(), "AdUnitId: IS1");
  // A scene change left to itself would go on during these 3 s; it has to wait for the video.
  run.harness.advanceMs(3000);
  EXPECT_TRUE(run.scenes().isChanging()) << "the cover holds while the video plays";
  run.harness.press({320, 635});
  run.harness.release({320, 635});
  run.harness.step();
  // Unlike the rewarded video, this one resumes the game on the tick of its close, with no further
  // second.
  EXPECT_EQ(run.app->chudanFlg, 0);
  EXPECT_EQ(run.ads().getLastInterSec(), 0) << "the clock restarts";
  EXPECT_EQ(run.ads().getLastInterChangeCnt(), 0);
  ASSERT_TRUE(run.harness.stepUntil([&] { return !run.scenes().isChanging(); }, 200));
  EXPECT_EQ(run.live(), SceneClass::of<ViewScene>());
  run.harness.step(2);
  EXPECT_TRUE(run.delivered("IS-SceneChange"));
}

// Each row breaks one condition and keeps the others, so a video that plays points to the very
// condition that was ignored.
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
    // Seconds already counted are taken off: with 2 on the clock, the 119 s row waits 117 s. A
    // fraction of a second left over does no harm, as 119.5 s still reads as 119.
    run.busyFor(c.waitSec * 1000 - run.ads().getLastInterSec() * 1000);
    if (c.toPuzzle) {
      // Set before the change, so that the puzzle has a stage to open.
      run.app->NEXT_WORLD = 1;
      run.app->NEXT_STAGE = 1;
    }
    run.scenes().toScene(c.toPuzzle ? SceneClass::of<GameScene>() : SceneClass::of<ViewScene>());
    bool played = false;
    run.harness.stepUntil([&] {
      // Remembers a video seen at any step, even if it were over before the change ends.
      played = played || run.ads().isPlayingInterstitial();
      return !run.scenes().isChanging();
    }, 400);
    EXPECT_FALSE(played) << c.intent;
    EXPECT_EQ(run.app->chudanFlg, 0) << c.intent;
  }
}

// Compares the advert with its target in three windows of different proportions. The expected box
// is measured from the placeholder on the stage, so the test holds no scale or margin of its own.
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
    // The pop-up must be on the stage before the request, as the target's place there depends on
    // its parents.
    run.app->addChild(pop);
    run.ads().showRectan(placeholder.get());
    MaxStubAdView* view = run.stub()->rectangleView();
    ASSERT_NE(view->parent(), nullptr) << screen.x << " x " << screen.y;
    const rt::Rectangle want = placeholder->getBounds(&run.harness.stage());
    const rt::Rectangle got = view->getBounds(&run.harness.stage());
    // One unit of tolerance leaves room for rounding to whole positions.
    EXPECT_NEAR(got.x, want.x, 1) << screen.x << " x " << screen.y;
    EXPECT_NEAR(got.y, want.y, 1) << screen.x << " x " << screen.y;
    EXPECT_NEAR(got.width, want.width, 1) << screen.x << " x " << screen.y;
    EXPECT_NEAR(got.height, want.height, 1) << screen.x << " x " << screen.y;
    run.ads().closeRectan();
    // Closing only takes the view off the stage; the stub still owns it, so the pointer stays
    // usable.
    EXPECT_EQ(view->parent(), nullptr);
  }
}

// The puzzle's hint through its offer: the video plays with the game standing still, and once
// watched the hint is given a second after the close.
TEST(AdvertsGameRun, TheHintOfferPlaysTheRewardedVideoAndGivesTheHint) {
  AdvertRun run;
  run.toSelect();
  PuzzleDriver drive(run.harness, *run.app);
  GameScene& scene = drive.open(1, 4);
  const auto tap = [&](rt::Point p) {
    run.harness.tap(p);
    run.harness.advanceMs(2);
  };
  tap({578, 60});
  ASSERT_NE(scene.dogaPop(), nullptr);
  // The offer is tapped only once its opening has come to rest.
  ASSERT_TRUE(run.harness.stepUntil([&] { return scene.dogaPop()->currentFrame() == DogaPop::kRestFrame; }, 120));
  tap({180, 790});
  run.harness.step();
  // This query also answers true for a rewarded video, not just for an interstitial.
  ASSERT_TRUE(run.ads().isPlayingInterstitial()) << "the rewarded video plays";
  EXPECT_EQ(run.app->chudanFlg, 1);
  EXPECT_EQ(run.harness.stage().frameRate(), 0);
  EXPECT_EQ(run.stub()->videoView()->adUnitIdText(), "AdUnitId: RV1");
  // The same button as in the "watched to the end" row above, so the result is "finished".
  run.harness.press({185, 635});
  run.harness.release({185, 635});
  run.harness.step();
  run.harness.advanceMs(999);
  EXPECT_EQ(run.app->chudanFlg, 1) << "at 999 ms the game still stands";
  // No hint may show before the result, or it would be given without a completed video.
  EXPECT_EQ(scene.hintMC(), nullptr);
  run.harness.advanceMs(1);
  EXPECT_EQ(run.app->chudanFlg, 0);
  // The result arrives between frames; the hint clip needs a few running frames to appear.
  run.harness.step(3);
  EXPECT_NE(scene.hintMC(), nullptr) << "the hint is given";
  EXPECT_TRUE(run.delivered("RV-Hint"));
}

// The banner covers the bottom 100 units of the design area on the scenes that ask for it; the
// pictures are kept as references, to be looked at for controls beneath it.
TEST(AdvertsGameRun, TheBannerLiesAlongTheBottomOfThePuzzleTheGalleryAndTheStageSelect) {
  AdvertRun run;
  run.toSelect();
  PuzzleDriver drive(run.harness, *run.app);
  drive.open(1, 4);
  // One view serves the three scenes: the pointer is fetched once and checked again after each
  // change.
  MaxStubBannerAdView* banner = run.stub()->bannerView();
  ASSERT_NE(banner->parent(), nullptr) << "the puzzle asks for the banner";
  const rt::Rectangle box = banner->getBounds(&run.harness.stage());
  // The window is 640 x 1120, so a strip of 100 at the bottom runs from 1120 - 100 = 1020 to 1120
  // over the full width.
  EXPECT_NEAR(box.y, 1020, 1);
  EXPECT_NEAR(box.bottom(), 1120, 1);
  EXPECT_NEAR(box.x, 0, 1);
  EXPECT_NEAR(box.right(), 640, 1);
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(run.harness.stage()), "banner_puzzle"));
  run.runTo(SceneClass::of<ViewScene>());
  // The picture is compared with a stored one, so it must be taken after all movement has ended.
  run.harness.step(144);  // the cover has lifted, the gallery's arrival has played
  ASSERT_NE(banner->parent(), nullptr) << "the gallery asks for it again";
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(run.harness.stage()), "banner_gallery"));
  run.runTo(SceneClass::of<SelectScene>());
  run.harness.step(60);  // the boxes have fallen in
  ASSERT_NE(banner->parent(), nullptr) << "the stage select asks for it too";
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(run.harness.stage()), "banner_select"));
}

}  // namespace
