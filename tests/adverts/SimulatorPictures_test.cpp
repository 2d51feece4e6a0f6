// The simulator's adverts as the person at the desktop sees them over the game, against the
// reference pictures in tests/adverts/reference/.
#include <gtest/gtest.h>

#include <memory>

#include "adverts/MaxStub.h"
#include "adverts/MaxStubBannerAdView.h"
#include "framework/LifecycleFixture.h"
#include "support/PopupReference.h"
#include "runtime/render/FrameShot.h"
#include "framework/SceneController.h"
#include "screens/SelectScene.h"

namespace {

struct PictureRig {
  PictureRig() {
    game.toSelect();
    // Over the stage select at rest, its fall-in ended.
    EXPECT_TRUE(game.harness.stepUntil([&] {
      // While another scene is on, the cast gives null, which counts as not yet at rest.
      auto* select = dynamic_cast<SelectScene*>(game.app->sceneController->getStartScene());
      return select && !select->_return_check();
    }, 200));
    stub = std::make_unique<MaxStub>(game.harness.stage());
    stub->initialize();
    // The calls that show a video take no unit id, so both units have to be named here first.
    stub->initRewardedAd("RV1");
    stub->initInterstitialAd("IS1");
  }
  ::testing::AssertionResult looks(const char* name) {
    // Captures the whole stage, so the game beneath the advert has to match the reference as well.
    auto frame = rt::FrameShot::capture(game.harness.stage());
    return popuptest::matchesReference(*frame, name);
  }
  // Members are built in this order and destroyed in reverse: the folder is there before the game
  // starts, and the stub goes before the stage it was built on.
  spine::AppFolder folder;  // the game's art, so that the stage select shows
  life::Game game;
  std::unique_ptr<MaxStub> stub;
};

TEST(SimulatorPictures, TheVideoInBothModes) {
  PictureRig rig;
  // The game stays paused for both pictures and is woken only after the last tap.
  rig.game.shori().deactivate();
  rig.stub->showRewardedAd();
  EXPECT_TRUE(rig.looks("video_rewarded"));
  rig.game.harness.tap({455, 635});
  rig.stub->showInterstitialAd();
  EXPECT_TRUE(rig.looks("video_interstitial"));
  rig.game.harness.tap({320, 635});
  rig.game.shori().activate();
}

TEST(SimulatorPictures, TheBannerInItsThreeLayouts) {
  PictureRig rig;
  rig.stub->createBanner("B1", MaxAdViewPosition::BOTTOM_CENTER);
  rig.stub->showBanner("B1");
  EXPECT_TRUE(rig.looks("banner_layout1"));
  // A tap moves the banner to its next layout, from 1 to 2 and then round to 0; the asserts end
  // the test before a picture of the wrong layout is compared.
  rig.game.harness.tap({320, 1070});
  ASSERT_EQ(rig.stub->bannerView()->layoutIndex(), 2);
  EXPECT_TRUE(rig.looks("banner_layout2"));
  rig.game.harness.tap({320, 1070});
  ASSERT_EQ(rig.stub->bannerView()->layoutIndex(), 0);
  EXPECT_TRUE(rig.looks("banner_layout0"));
}

TEST(SimulatorPictures, TheRectangleAtHalfTheWidth) {
  PictureRig rig;
  rig.stub->createMRec("M1");
  rig.stub->updateMRecPosition("M1", 0.5, 320, 560);
  rig.stub->showMRec("M1");
  EXPECT_TRUE(rig.looks("rectangle_half"));
}

}  // namespace
