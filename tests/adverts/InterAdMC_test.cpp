// The static interstitial on the whole game, the simulator's rectangle on its placeholder: the idle
// trigger counted in frames, what showing and closing do to the sound and the other adverts, the
// scene change that falls back to it, the resume that brings it, and no-ads mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AdvertRun.h"
#include "adverts/InterAdMC.h"
#include "adverts/MaxEvent.h"
#include "adverts/MaxStubAdView.h"
#include "adverts/MaxStubBannerAdView.h"
#include "framework/MainShori.h"
#include "framework/MySoundManager.h"
#include "framework/SoundMaster.h"
#include "runtime/display/Graphics.h"
#include "runtime/display/Shape.h"
#include "runtime/render/FrameShot.h"
#include "runtime/testing/ScriptedWebView.h"
#include "savedata/MyFileObject.h"
#include "screens/ViewScene.h"
#include "screens/WhereToTap.h"
#include "support/PopupReference.h"
#include "support/ReadmeRows.h"

namespace {

using adrun::AdvertRun;
using rt::testkit::ScriptedLoad;

// Centre of the close button. It is written out here, so a moved button breaks the taps below; the
// README test compares it with both the listing and the control itself.
constexpr rt::Point kClose{320, 904};
// 24 frames a second for 60 seconds, 1440 in all. The idle trigger counts frames and not time, so
// the tests step frames to reach it.
constexpr int kMinute = 24 * 60;  // frames

// Adds short ways to the interstitial, the sound and the stub's views on top of a whole running
// game. The starts and ends are read from the trace log, so the wording of those messages is part
// of what the tests depend on.
struct Overlay : AdvertRun {
  using AdvertRun::AdvertRun;
  // Dereferences without a check, so it is only for runs in which the coordinator has made the
  // interstitial.
  InterAdMC& mc() { return *ads().interAd(); }
  MySoundManager& sound() { return *app->soundMaster->sm; }
  // A view can exist without being shown, so being on a parent is what counts. The rectangle is
  // judged in the same way.
  bool bannerShown() { return stub()->bannerView() && stub()->bannerView()->parent() != nullptr; }
  bool rectangleShown() { return stub()->rectangleView() && stub()->rectangleView()->parent() != nullptr; }
  // Needs an existing rectangle view, so check rectangleShown first.
  rt::Rectangle rectangle() { return stub()->rectangleView()->getBounds(&harness.stage()); }
  rt::Rectangle boundsOf(const rt::DisplayObject& o) { return o.getBounds(&harness.stage()); }
  // Counts the start messages of one kind since the run began. Comparing with 1 catches a doubled
  // show, and with 0 a show that should have been refused.
  std::size_t starts(const char* kind) { return harness.traceLog().count(std::string("静止インステ開始。 区分: ") + kind); }
  std::size_t ends(const char* kind) { return harness.traceLog().count(std::string("静止インステ終了。 区分: ") + kind); }
  // The short advance lets what the tap set off finish. It may also pass a frame or two, which is
  // why the tests allow an idle count of up to 2 after a close.
  void tap(rt::Point p) {
    harness.tap(p);
    harness.advanceMs(2);
  }
  // The rectangle's load fails, or succeeds, as the bridge tells it.
  void rectangleLoad(bool ok) {
    // Sends the event through the bridge as the SDK side would, so the usual listeners handle it.
    // MR1 is the rectangle's ad unit, the same id as in the max_rec_and setting further down.
    MaxEvent::Fields f;
    f.adUnitID = "MR1";
    MaxEvent e(std::string(ok ? MaxEvent::DID_LOAD : MaxEvent::DID_FAIL_TO_LOAD), f);
    controller().bridge()->dispatchEvent(e);
  }
};

// Allows one unit of difference on each value, which leaves room for rounding when a view is
// placed.
void expectSameBox(const rt::Rectangle& got, const rt::Rectangle& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1) << what;
  EXPECT_NEAR(got.y, want.y, 1) << what;
  EXPECT_NEAR(got.width, want.width, 1) << what;
  EXPECT_NEAR(got.height, want.height, 1) << what;
}

TEST(InterAdMC, LeftIdleForAMinuteOfFramesTheIdleInterstitialShows) {
  Overlay run;
  run.toSelect();
  // The idle count only runs while a rectangle is ready, so without this the test could wait for
  // nothing.
  ASSERT_TRUE(run.ads().isReadyInterAdRectan());
  // Drops the frames spent on the way to the select screen, so the count starts from 0 here.
  run.mc().resetHouchiTime();
  // 1439 frames must not be enough, and the next one must be.
  run.harness.step(kMinute - 1);
  EXPECT_FALSE(run.mc().isShown()) << "not one frame early";
  run.harness.step();
  ASSERT_TRUE(run.mc().isShown());
  EXPECT_EQ(run.starts("Houchi"), 1u);
  run.tap(kClose);
  EXPECT_FALSE(run.mc().isShown());
  EXPECT_EQ(run.ends("Houchi"), 1u);
  EXPECT_LE(run.mc().houchiCount(), 2) << "the count starts again (the frames of the tap since)";
  // At most 2 frames already counted plus 1435 gives 1437, still under 1440.
  run.harness.step(kMinute - 5);
  EXPECT_FALSE(run.mc().isShown());

  // A move now and then keeps it away.
  for (int i = 0; i < 3; ++i) {
    // The point shifts by one each round, so every hover is a real move. Each stretch is 59 x 24 =
    // 1416 frames, under the limit, while the three together make 4248, well over it.
    run.harness.hover({200.0 + i, 400});
    run.harness.step(59 * 24);
  }
  EXPECT_FALSE(run.mc().isShown());
}

TEST(InterAdMC, TheIdleCountHoldsWhileNothingCouldShowAndGoesOnAfterwards) {
  Overlay run;
  run.toSelect();
  run.mc().resetHouchiTime();
  run.harness.step(100);
  ASSERT_EQ(run.mc().houchiCount(), 100);
  // Takes the rectangle away. A whole minute of frames then passes, and the count must stay at 100
  // instead of reaching the limit.
  run.rectangleLoad(false);
  run.harness.step(kMinute);
  EXPECT_EQ(run.mc().houchiCount(), 100) << "no rectangle: held";
  EXPECT_FALSE(run.mc().isShown());
  run.rectangleLoad(true);
  run.harness.step(10);
  // 100 from before the failure plus the 10 frames since the load: the count is paused and not
  // reset.
  EXPECT_EQ(run.mc().houchiCount(), 110) << "a late load goes on from the same value";

  // Away in the background: held; the return brings the resume interstitial, not a new count.
  run.systemDeactivate();
  run.harness.advanceMs(10000);
  EXPECT_EQ(run.mc().houchiCount(), 110);
  // The return shows the interstitial at once, but the idle count is still 110. Only the close
  // below sets it back.
  run.systemActivate();
  EXPECT_EQ(run.mc().houchiCount(), 110);
  EXPECT_TRUE(run.mc().isShown());
  EXPECT_EQ(run.starts("Chudan"), 1u);
  run.tap(kClose);
  EXPECT_LE(run.mc().houchiCount(), 2) << "the close starts the count again";
}

TEST(InterAdMC, TheIdleCountHoldsWhileTheInHouseFullScreenIsUpAndTheIdleShowClosesTheWall) {
  Overlay run;
  run.toSelect();
  rt::testkit::ScriptedWebViews pages;
  pages.next(ScriptedLoad::complete("おすすめ"));
  run.mc().resetHouchiTime();
  run.harness.step(100);
  // The full screen holds the count just as a missing rectangle does, so a user looking at that
  // advert is not treated as idle.
  run.ads()._start_jishaZengamen();
  run.harness.step();
  ASSERT_TRUE(run.ads()._is_disp_jishaZengamen());
  run.harness.step(kMinute);
  EXPECT_EQ(run.mc().houchiCount(), 100) << "held under the full screen";
  EXPECT_FALSE(run.mc().isShown());
  run.ads()._stop_jishaZengamen();
  run.harness.step(10);
  EXPECT_EQ(run.mc().houchiCount(), 110) << "and goes on from there";

  pages.next(ScriptedLoad::complete("ほかのアプリ"));
  run.ads()._start_jishaWall();
  run.harness.step();
  ASSERT_TRUE(run.ads()._is_disp_jishaWall());
  // Starts a new minute with the wall already up. Unlike the full screen, the wall does not stop
  // the count, and the idle show drops its clip altogether.
  run.mc().resetHouchiTime();
  run.harness.step(kMinute);
  ASSERT_TRUE(run.mc().isShown()) << "the wall holds nothing";
  EXPECT_FALSE(run.ads()._is_disp_jishaWall()) << "the idle show closed the wall";
  EXPECT_EQ(run.ads().jishaWallClip(), nullptr);
}

TEST(InterAdMC, ShowingMutesAndHidesTheOtherAdvertsAndClosingBringsThemBack) {
  Overlay run;
  run.toSelect();
  run.ads().showFooter();
  ASSERT_TRUE(run.bannerShown());
  // Time passes and a scene change is counted, so that the two zeros checked after the close show
  // a reset and not just untouched values.
  run.busyFor(30000);
  run.ads().addSceneChangeCnt();
  ASSERT_TRUE(run.ads()._start_interAdMC("Any"));
  EXPECT_TRUE(run.sound().isMutedFromSystem());
  EXPECT_FALSE(run.bannerShown());
  ASSERT_TRUE(run.rectangleShown());
  expectSameBox(run.rectangle(), run.boundsOf(*run.mc().placeholder()), "the rectangle covers the placeholder");
  EXPECT_EQ(run.app->getChildAt(run.app->numChildren() - 1), &run.mc()) << "top-most";
  EXPECT_EQ(run.starts("Any"), 1u);

  // The in-page rectangle may be asked for meanwhile: it leaves the placeholder, and comes back.
  auto target = std::make_shared<rt::Shape>();
  target->graphics().beginFill(0x808080);
  target->graphics().drawRect(0, 0, 300, 250);
  target->graphics().endFill();
  target->setX(170);
  target->setY(40);
  run.app->addChild(target);
  // There is one rectangle view for both uses. The in-page request moves it off the placeholder,
  // and withdrawing that request moves it back for as long as the interstitial is up.
  run.ads().showRectan(target.get());
  expectSameBox(run.rectangle(), run.boundsOf(*target), "the in-page place");
  run.ads().closeRectan();
  expectSameBox(run.rectangle(), run.boundsOf(*run.mc().placeholder()), "back on the placeholder");

  // A banner asked for while it is up waits; so does it through a suspension and the return.
  run.ads().showFooter();
  // The request is remembered and not dropped: the banner appears after the close further down.
  EXPECT_FALSE(run.bannerShown());
  run.systemDeactivate();
  EXPECT_FALSE(run.rectangleShown());
  run.harness.advanceMs(5000);
  run.systemActivate();
  EXPECT_TRUE(run.rectangleShown()) << "only the overlay's rectangle comes back";
  EXPECT_FALSE(run.bannerShown());
  EXPECT_TRUE(run.mc().isShown());

  // A second show only mutes again.
  run.sound().unMute(true);
  run.ads()._start_interAdMC("SceneChange");
  EXPECT_TRUE(run.sound().isMutedFromSystem());
  EXPECT_EQ(run.starts("SceneChange"), 0u);

  run.tap(kClose);
  EXPECT_FALSE(run.mc().isShown());
  EXPECT_FALSE(run.mc().visible());
  // The closed interstitial stays on the display list, hidden at index 0, ready for the next show.
  EXPECT_EQ(run.app->getChildAt(0), &run.mc()) << "bottom-most";
  EXPECT_FALSE(run.sound().isMutedFromSystem());
  EXPECT_TRUE(run.bannerShown()) << "asked for meanwhile";
  EXPECT_FALSE(run.rectangleShown()) << "the in-page one was withdrawn";
  EXPECT_EQ(run.ends("Any"), 1u);
  EXPECT_EQ(run.ads().getLastInterSec(), 0);
  EXPECT_EQ(run.ads().getLastInterChangeCnt(), 0);
  EXPECT_LE(run.mc().houchiCount(), 2);
  // A few more frames, to catch an end hook that would run again later.
  run.harness.step(3);
  EXPECT_EQ(run.ends("Any"), 1u) << "once";
}

TEST(InterAdMC, ItClosesOnAReleaseOnItsButtonWhereverThePressBeganAndOnlyOnce) {
  Overlay run;
  run.toSelect();
  ASSERT_TRUE(run.ads()._start_interAdMC("Any"));
  // Only the place of the release decides. The first gesture begins on the button and ends off it,
  // so nothing closes. The second does the reverse and closes.
  run.harness.press(kClose);
  run.harness.step();
  run.harness.release({320, 300});
  run.harness.step();
  EXPECT_TRUE(run.mc().isShown()) << "pressed on the button, released on the frame";
  run.harness.press({100, 1060});
  run.harness.step();
  run.harness.move({300, 900});
  run.harness.step();
  run.harness.release(kClose);
  run.harness.step();
  EXPECT_FALSE(run.mc().isShown()) << "pressed on the backdrop, released on the button";
  EXPECT_EQ(run.ends("Any"), 1u);

  // Hidden, it has nothing more to close: no second end hook, by its button or by the coordinator.
  run.tap(kClose);
  run.mc().close();
  run.ads()._stop_interAdMC();
  EXPECT_EQ(run.ends("Any"), 1u);
}

TEST(InterAdMC, TheCloseButtonLiesWhereTheReadmeSaysAndTheBackdropTakesTheWholeWindow) {
  Overlay run;
  run.toSelect();
  ASSERT_TRUE(run.ads()._start_interAdMC("Any"));
  run.harness.step();
  // Reads the expected place from the README's section, so that the document, the constant and the
  // control cannot drift apart unnoticed.
  const auto listed = readmeRows("Static interstitial");
  ASSERT_EQ(listed.count("close_btn"), 1u);
  const rt::Point at = listed.at("close_btn");
  EXPECT_EQ(at.x, kClose.x);
  EXPECT_EQ(at.y, kClose.y);
  expectControlAt(run.mc().closeBtn(), at);
  EXPECT_FALSE(run.boundsOf(*run.mc().closeBtn()).intersects(run.boundsOf(*run.mc().placeholder())))
      << "the rectangle covers its placeholder, never the button";
  const rt::DisplayObject* backdrop = run.mc().getChildByName("haikei");
  ASSERT_NE(backdrop, nullptr);
  // The four corners are the outermost pixels of a 640 by 1120 window. The other two points lie
  // near the bottom, below the close button.
  for (rt::Point p : {rt::Point{0, 0}, rt::Point{639, 0}, rt::Point{0, 1119}, rt::Point{639, 1119}, rt::Point{60, 1060},
                      rt::Point{580, 1100}}) {
    EXPECT_TRUE(backdrop->hitTestPoint(p.x, p.y, true)) << p.x << ", " << p.y;
  }
}

TEST(InterAdMC, ASceneChangeWithoutAVideoShowsItUnderTheCoverUntilItsClose) {
  // Two ways for a scene change to be left without a video: one that starts and then fails, and
  // settings that name a banner and a rectangle but no video.
  struct Case {
    const char* intent;
    std::string ids;
    bool videoFails;
  };
  const Case cases[] = {
      {"the video fails to play", adrun::kIds, true},
      {"no video, a rectangle", "max_ban_and=BN1&max_rec_and=MR1", false},
  };
  for (const Case& c : cases) {
    Overlay run(c.ids);
    run.clearStages(3);
    run.toSelect();
    run.busyFor(121 * 1000);
    run.scenes().toScene(SceneClass::of<ViewScene>());
    if (c.videoFails) {
      // The video has to be playing before the press at this point in the simulator can make it
      // fail.
      ASSERT_TRUE(run.harness.stepUntil([&] { return run.ads().isPlayingInterstitial(); }, 200)) << c.intent;
      run.harness.press({320, 735});
      run.harness.release({320, 735});
      run.harness.step();
    }
    ASSERT_TRUE(run.harness.stepUntil([&] { return run.mc().isShown(); }, 200)) << c.intent;
    EXPECT_EQ(run.starts("SceneChange"), 1u) << c.intent;
    // 48 frames are two seconds. The change must still be waiting, so the close is what lets it go
    // on and not the passing of time.
    run.harness.step(48);
    EXPECT_TRUE(run.scenes().isChanging()) << c.intent << ": the cover holds";
    // The interstitial must lie above the cover, or its button could not be reached and the change
    // would stay held.
    EXPECT_EQ(run.app->getChildAt(run.app->numChildren() - 1), &run.mc()) << c.intent << ": above the cover";
    run.tap(kClose);
    EXPECT_EQ(run.ads().getLastInterSec(), 0) << c.intent;
    ASSERT_TRUE(run.harness.stepUntil([&] { return !run.scenes().isChanging(); }, 200)) << c.intent;
    EXPECT_EQ(run.live(), SceneClass::of<ViewScene>()) << c.intent;
  }
}

TEST(InterAdMC, AReturnFromTheBackgroundBringsItUnlessLongAway) {
  {
    Overlay run;
    run.toSelect();
    run.systemDeactivate();
    run.harness.advanceMs(10000);
    run.systemActivate();
    EXPECT_TRUE(run.mc().isShown());
    EXPECT_EQ(run.starts("Chudan"), 1u);
  }
  {
    Overlay run;
    run.toSelect();
    // A non-zero value set by hand, so that the 0 below shows that the counters were reset on the
    // return.
    run.ads().zengamenCnt = 1;
    run.systemDeactivate();
    // Fifteen minutes away, against ten seconds in the block above. This return restarts at the
    // title instead of showing the interstitial.
    run.harness.advanceMs(900 * 1000);
    run.systemActivate();
    EXPECT_FALSE(run.mc().isShown()) << "the reboot instead";
    EXPECT_EQ(run.ads().zengamenCnt, 0);
    ASSERT_TRUE(run.harness.stepUntil([&] { return run.live() == SceneClass::of<TitleScene>(); }, 400));
  }
  {
    // After a video (the app's own pause) none follows.
    Overlay run;
    run.toSelect();
    // The video pauses the app by its own means, which must not be taken for a return from the
    // background. The flag back at 0 shows that the pause is over.
    run.ads().playRewardedAd("Hint", [](const std::string&) {});
    run.harness.advanceMs(3000);
    run.harness.press({185, 635});
    run.harness.release({185, 635});
    run.harness.step();
    run.harness.advanceMs(1100);
    EXPECT_EQ(run.app->chudanFlg, 0);
    EXPECT_FALSE(run.mc().isShown());
  }
}

TEST(InterAdMC, NoAdsModeShowsNoneOfItButTheRewardedVideoStillPlays) {
  // Writes the no-ads setting into the saved data before the app is built. The flush stores it,
  // and the new run makes the app load it as it would on a later launch.
  Overlay run(adrun::kIds, {640, 1120}, [] {
    auto so = MyFileObject::getLocal("kumipa2");
    so->data->set("noad", 1);
    so->flush();
    MyFileObject::test_NewRun();
  });
  ASSERT_EQ(run.app->so->data->get("noad").toInt(), 1);
  EXPECT_TRUE(run.harness.traced("放置時チェックを OFF にしました。"));
  EXPECT_FALSE(run.harness.traced("放置時チェックを ON にしました。")) << "the idle listeners are never added";
  run.clearStages(3);
  run.toSelect();
  EXPECT_FALSE(run.ads().isReadyInterAdRectan());
  run.ads().showFooter();
  EXPECT_FALSE(run.bannerShown());
  // One second more than the idle limit, so a show that came slightly late would be caught as
  // well.
  run.harness.step(kMinute + 24);
  EXPECT_FALSE(run.mc().isShown()) << "no idle interstitial";
  run.systemDeactivate();
  run.harness.advanceMs(10000);
  run.systemActivate();
  EXPECT_FALSE(run.mc().isShown()) << "no resume interstitial";
  EXPECT_FALSE(run.ads()._start_interAdMC("SceneChange"));
  EXPECT_TRUE(run.ads().sinsaCheck());
  std::string result;
  // The callback writes to a local, so the result is read only after the clock has been moved on
  // past the end of the video.
  run.ads().playRewardedAd("Hint", [&](const std::string& r) { result = r; });
  EXPECT_EQ(run.app->chudanFlg, 1) << "the hint's video plays";
  run.harness.press({185, 635});
  run.harness.release({185, 635});
  run.harness.step();
  run.harness.advanceMs(1000);
  EXPECT_EQ(result, "finished");
}

TEST(InterAdMC, LooksTheSameWithAndWithoutItsRectangle) {
  {
    Overlay run;
    run.toSelect();
    run.ads()._start_interAdMC("Any");
    run.harness.step();
    EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(run.harness.stage()), "interstitial_rectangle"));
  }
  {
    // Without a rectangle the interstitial still shows when it is asked for directly. Only the
    // placeholder's look differs, so it has a reference picture of its own.
    Overlay run("");  // no ids: no SDK, so no rectangle
    run.toSelect();
    ASSERT_TRUE(run.ads()._start_interAdMC("Any"));
    run.harness.step();
    EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(run.harness.stage()), "interstitial_plain"));
  }
}

}  // namespace
