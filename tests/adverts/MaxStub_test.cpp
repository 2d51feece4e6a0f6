// The desktop ad simulator: its answers, the video's buttons, the banner's layouts and the
// rectangle's place, on a stage with a plain document root.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "adverts/MaxStub.h"
#include "adverts/MaxStubAdView.h"
#include "adverts/MaxStubBannerAdView.h"
#include "adverts/MaxStubVideoAdView.h"
#include "runtime/core/Random.h"
#include "runtime/display/Sprite.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/StatusEvent.h"

namespace {

// A simulator on a stage with a recorder. Status events and the stage's activate and deactivate go
// into one list, so the tests can check the order between the two kinds and not only that both
// came.
struct StubRig {
  StubRig() {
    // The document root is on the stage before the simulator is built; the layer test relies on it
    // to check that adverts lie above the content.
    root = harness.start<rt::Sprite>();
    stub = std::make_unique<MaxStub>(harness.stage());
    stub->addEventListener(rt::events::STATUS, [this](rt::Event& e) {
      auto& s = static_cast<rt::StatusEvent&>(e);
      heard.push_back(s.code() + " " + s.level());
    });
    for (auto type : {rt::events::ACTIVATE, rt::events::DEACTIVATE}) {
      harness.stage().addEventListener(type, [this](rt::Event& e) { heard.push_back(e.type()); });
    }
  }
  // A press and its release, one frame each.
  void pressAt(rt::Point p) { harness.tap(p); }
  // Hands over the lines and empties the list, so each check sees only what happened since the one
  // before. A take() whose result is dropped clears away setup events.
  std::vector<std::string> take() { return std::exchange(heard, {}); }

  // Declared first and so destroyed last: the root and the simulator go while the stage still
  // exists.
  rt::Harness harness;
  std::shared_ptr<rt::Sprite> root;
  std::unique_ptr<MaxStub> stub;
  std::vector<std::string> heard;
};

using Lines = std::vector<std::string>;

TEST(MaxStub, BothVideoKindsAreReadyFromInitialisationAndNothingShowsBeforeAnInit) {
  StubRig rig;
  EXPECT_FALSE(rig.stub->isReadyRewardedAd());
  EXPECT_FALSE(rig.stub->showRewardedAd());
  EXPECT_FALSE(rig.stub->showInterstitialAd());
  EXPECT_TRUE(rig.take().empty()) << "no view: nothing is sent";
  rig.stub->initialize();
  EXPECT_TRUE(rig.stub->isInitialized());
  EXPECT_TRUE(rig.stub->isReadyInterstitialAd());
  EXPECT_TRUE(rig.stub->isReadyRewardedAd());
  // No id was set by an init call, so the level carries the text "null" in its place.
  rig.stub->loadRewarded();
  EXPECT_EQ(rig.take(), (Lines{"didInitializeSdk AdUnitID:null", "didLoad AdUnitID:null"}));
}

// A close sends the stage's activate first, then the hide or failure event. The reward comes last,
// after didHide, and only from the first button; code that waits for a reward must not take
// didHide as the end.
TEST(MaxStub, TheRewardedButtonsEndTheVideoAfterTheStagesActivate) {
  struct Case {
    const char* button;
    rt::Point at;
    Lines after;
  };
  const Case cases[] = {
      {"最後まで視聴した", {185, 635}, {"activate", "didHide AdUnitID:RV1", "didRewardUser AdUnitID:RV1"}},
      {"視聴を中断した", {455, 635}, {"activate", "didHide AdUnitID:RV1"}},
      {"×", {595, 45}, {"activate", "didHide AdUnitID:RV1"}},
      {"再生失敗した", {320, 735}, {"activate", "didFailToDisplay AdUnitID:RV1"}},
      {"the page itself does nothing", {320, 300}, {}},
  };
  for (const Case& c : cases) {
    StubRig rig;
    rig.stub->initialize();
    rig.stub->initRewardedAd("RV1");
    rig.take();
    ASSERT_TRUE(rig.stub->showRewardedAd()) << c.button;
    // On opening, the order is the other way round: the display event goes out before the stage's
    // deactivate.
    EXPECT_EQ(rig.take(), (Lines{"didDisplay AdUnitID:RV1", "deactivate"})) << c.button;
    // The pointer is used again after the press, so a closed view must be detached from the layer
    // but not destroyed.
    MaxStubVideoAdView* view = rig.stub->videoView();
    EXPECT_EQ(view->parent(), rig.stub->layer()) << c.button;
    EXPECT_EQ(view->title(), "ダミー動画リワード (VideoAd)");
    EXPECT_EQ(view->adUnitIdText(), "AdUnitId: RV1");
    rig.pressAt(c.at);
    EXPECT_EQ(rig.take(), c.after) << c.button;
    EXPECT_EQ(view->parent() == nullptr, !c.after.empty()) << c.button << ": a close takes the view off the layer";
    // A press on the page leaves the video open, so the presses below would still reach live
    // buttons and end it.
    if (c.after.empty()) continue;
    rig.pressAt(c.at);
    // The spot of the watched button is tried as well, so that a closed video cannot hand out a
    // reward afterwards.
    rig.pressAt({185, 635});
    EXPECT_TRUE(rig.take().empty()) << c.button << ": later presses do nothing";
  }
}

// Both kinds are reached through the same videoView(), so whatever the rewarded video left visible
// has to be set anew when the interstitial opens.
TEST(MaxStub, AnInterstitialAfterARewardedVideoOffersOnlyItsOwnButtons) {
  StubRig rig;
  rig.stub->initialize();
  rig.stub->initRewardedAd("RV1");
  rig.stub->initInterstitialAd("IS1");
  rig.stub->showRewardedAd();
  rig.pressAt({455, 635});
  rig.take();
  rig.stub->showInterstitialAd();
  MaxStubVideoAdView* view = rig.stub->videoView();
  EXPECT_EQ(view->title(), "ダミー動画インタースティシャル (VideoAd)");
  EXPECT_TRUE(view->closeButton()->visible());
  EXPECT_FALSE(view->watchedButton()->visible());
  EXPECT_FALSE(view->interruptedButton()->visible());
  EXPECT_TRUE(view->xButton()->visible() && view->failedButton()->visible());
  rig.pressAt({185, 635});  // where the hidden watched button would be: the page
  EXPECT_EQ(rig.take(), (Lines{"didDisplay AdUnitID:IS1", "deactivate"}));
  // The interstitial's own close button lies between the places of the two hidden ones, at x 320
  // against 185 and 455.
  rig.pressAt({320, 635});
  EXPECT_EQ(rig.take(), (Lines{"activate", "didHide AdUnitID:IS1"}));
  rig.stub->showInterstitialAd();
  rig.take();
  rig.pressAt({320, 735});
  EXPECT_EQ(rig.take(), (Lines{"activate", "didFailToDisplay AdUnitID:IS1"}));
}

TEST(MaxStub, TheBannerShowsHidesAndStepsItsLayoutOnARelease) {
  StubRig rig;
  // Without a view a hide is silent. Once the view exists a hide sends didAdCollapsed even if the
  // banner was never shown, as the check further down expects.
  rig.stub->hideBanner("B1");
  EXPECT_TRUE(rig.take().empty()) << "no banner view yet";
  rig.stub->createBanner("B1", MaxAdViewPosition::BOTTOM_CENTER);
  MaxStubBannerAdView* banner = rig.stub->bannerView();
  EXPECT_EQ(banner->y(), 1120 - 100);
  EXPECT_EQ(banner->titleText(), "ダミーバナー広告 (640x100)");
  rig.stub->hideBanner("B1");
  EXPECT_EQ(rig.take(), (Lines{"didLoad AdUnitID:B1", "didAdCollapsed AdUnitID:B1"})) << "also when not shown";
  EXPECT_FALSE(banner->autoRefreshing());
  rig.stub->showBanner("B1");
  EXPECT_EQ(rig.take(), (Lines{"didAdExpanded AdUnitID:B1"}));
  EXPECT_TRUE(banner->autoRefreshing());
  EXPECT_EQ(banner->layoutIndex(), 1);
  std::vector<int> layouts;
  // A release steps to the next of three layouts and wraps round: from 1 to 2, then 0, 1 and 2
  // again.
  for (int i = 0; i < 4; ++i) {
    rig.pressAt({320, 1070});  // over the inner banner in every layout
    layouts.push_back(banner->layoutIndex());
  }
  EXPECT_EQ(layouts, (std::vector<int>{2, 0, 1, 2}));
  EXPECT_FALSE(banner->autoRefreshing()) << "a release stops the automatic changes";
  // More than two periods of fifteen seconds, enough for a timer that was still running to change
  // the layout twice.
  rig.harness.advanceMs(40000);
  EXPECT_EQ(banner->layoutIndex(), 2);
  rig.stub->hideBanner("B1");
  EXPECT_EQ(banner->parent(), nullptr);
}

TEST(MaxStub, TheBannerChangesItsLayoutEveryFifteenSecondsWhileShown) {
  StubRig rig;
  rig.stub->createBanner("B1", MaxAdViewPosition::TOP_CENTER);
  EXPECT_EQ(rig.stub->bannerView()->y(), 0);
  // The banner draws its layout from the shared generator. A second source with the same seed
  // gives the expected draws, so anything else that draws from the shared one in between would
  // shift the sequence and break the comparison.
  rt::seedRandom(7);
  rt::RandomSource same(7);
  rig.stub->showBanner("B1");
  MaxStubBannerAdView* banner = rig.stub->bannerView();
  rig.harness.advanceMs(14999);
  EXPECT_EQ(banner->layoutIndex(), 1);
  for (int tick = 0; tick < 6; ++tick) {
    // The first step adds the one millisecond missing from 14999, so the tick falls exactly at
    // 15000; later steps are whole periods. A draw of 0.5 gives int(1.5), layout 1, and the layout
    // may repeat.
    rig.harness.advanceMs(tick == 0 ? 1 : 15000);
    EXPECT_EQ(banner->layoutIndex(), static_cast<int>(same.next() * 3)) << "tick " << tick;
  }
  rig.stub->hideBanner("B1");
  const int kept = banner->layoutIndex();
  for (int i = 0; i < 8; ++i) rig.harness.advanceMs(15000);
  EXPECT_EQ(banner->layoutIndex(), kept) << "hidden: the timer stands";
}

TEST(MaxStub, BannerPlacesAndTheSecondCreate) {
  StubRig rig;
  rig.stub->createBanner("B1", MaxAdViewPosition::CENTERED);
  MaxStubBannerAdView* first = rig.stub->bannerView();
  // Centred means that the middle of the 100 high banner sits at half of 1120, so its top is at
  // 510.
  EXPECT_EQ(first->y(), 560 - 50);
  rig.take();
  // The place is refused before anything is announced, so a caller that catches the exception gets
  // no didLoad for B2.
  EXPECT_THROW(rig.stub->createBanner("B2", MaxAdViewPosition::TOP_LEFT), std::invalid_argument);
  EXPECT_TRUE(rig.take().empty()) << "no didLoad";
  // A second create moves the existing view and announces the new id, but the view goes on showing
  // the id it was made with.
  rig.stub->createBanner("B3", MaxAdViewPosition::BOTTOM_CENTER);
  EXPECT_EQ(rig.stub->bannerView(), first) << "the first view is kept";
  EXPECT_EQ(first->adUnitIdText(), "AdUnitId: B1");
  EXPECT_EQ(first->y(), 1020);
  EXPECT_EQ(rig.take(), (Lines{"didLoad AdUnitID:B3"}));
}

TEST(MaxStub, TheRectangleTakesItsWidthFractionAndCentre) {
  StubRig rig;
  rig.stub->createMRec("M1");
  MaxStubAdView* rect = rig.stub->rectangleView();
  EXPECT_EQ(rect->titleText(), "ダミーレクタン広告 (600x500)");
  // The fraction is of the 640 wide stage: 0.5 gives 320, and the height follows in proportion,
  // 500 * 320 / 600 = 266.667. The last two numbers are the centre, not the corner.
  rig.stub->updateMRecPosition("M1", 0.5, 320, 600);
  rig.stub->showMRec("M1");
  EXPECT_EQ(rig.take(), (Lines{"didLoad AdUnitID:M1", "didAdExpanded AdUnitID:M1"}));
  const rt::Rectangle r = rect->getBounds(&rig.harness.stage());
  EXPECT_NEAR(r.width, 320, 1e-9);
  EXPECT_NEAR(r.height, 266.667, 1e-3);
  EXPECT_NEAR(r.x + r.width / 2, 320, 1e-9);
  EXPECT_NEAR(r.y + r.height / 2, 600, 1e-9);
  rig.stub->hideMRec("M1");
  // Hiding is not guarded by state: a second hide sends the event again.
  rig.stub->hideMRec("M1");
  EXPECT_EQ(rig.take(), (Lines{"didAdCollapsed AdUnitID:M1", "didAdCollapsed AdUnitID:M1"}));
}

TEST(MaxStub, ALaterSimulatorDrawsOnTheSameLayerAndDisposeLeavesNothingBehind) {
  StubRig rig;
  rig.stub->createMRec("M1");
  rig.stub->showMRec("M1");
  rig.stub->createBanner("B1", MaxAdViewPosition::BOTTOM_CENTER);
  rig.stub->showBanner("B1");
  // Kept past dispose() on purpose: the layer must stay on the stage, emptied, so that the next
  // simulator takes it over instead of adding another.
  rt::DisplayObjectContainer* layer = rig.stub->layer();
  EXPECT_EQ(layer->name(), "MaxExtension_AdLayer");
  EXPECT_EQ(rig.harness.stage().getChildAt(rig.harness.stage().numChildren() - 1), layer) << "above the document root";
  // The layer itself takes no mouse input, but the views on it do, as the button tests show.
  EXPECT_FALSE(layer->mouseEnabled());
  rig.stub->dispose();
  EXPECT_EQ(layer->numChildren(), 0) << "released views leave the layer";
  MaxStub second(rig.harness.stage());
  EXPECT_EQ(second.layer(), layer);
  second.initialize();
  second.initRewardedAd("RV2");
  second.showRewardedAd();
  EXPECT_EQ(second.videoView()->parent(), layer);
}

}  // namespace
