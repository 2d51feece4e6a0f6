// The loading cover's frames and scripts, with the game's art and without it.
#include <gtest/gtest.h>

#include "framework/Loading.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Sprite.h"
#include "SpineFixture.h"

namespace {

using namespace spine;

// Puts one cover on a headless stage, where harness steps run its timeline. A cycle goes from
// startFadeOut() through eight frames to the hold, then from startFadeIn() through seven more to
// frame 18, where the callback runs and the cover leaves the display list. The folder is declared
// first because members are built in that order, so the art is loaded before the cover is created.
struct CoverRig {
  CoverRig() {
    root = harness.start<rt::Sprite>();
    cover = std::make_shared<Loading>();
    root->addChild(cover);
  }
  spine::AppFolder folder;  // loads the art
  rt::Harness harness;
  std::shared_ptr<rt::Sprite> root;
  std::shared_ptr<Loading> cover;
};

TEST(Loading, RestsHiddenComesDownHoldsAndLiftsAwayWithItsCallbackOnce) {
  CoverRig rig;
  Loading& cover = *rig.cover;
  rig.harness.step();
  EXPECT_EQ(cover.currentFrame(), 1);
  EXPECT_FALSE(cover.visible());
  EXPECT_EQ(cover.x(), -3000) << "frame 1 parks it off screen";

  cover.startFadeOut();
  EXPECT_TRUE(cover.visible());
  EXPECT_EQ(cover.x(), 320);
  EXPECT_EQ(cover.y(), 560);
  EXPECT_TRUE(cover.isFadingOut());
  rig.harness.step(8);
  EXPECT_TRUE(cover.isFinishedFadeOut());
  cover.keepFadeOut();
  rig.harness.step(5);
  EXPECT_EQ(cover.currentFrame(), BaseLoading::kHoldFrame) << "held";

  int lifted = 0;
  cover.startFadeIn([&] { ++lifted; });
  const struct {
    int frame;
    bool fadingIn;
  } lift[] = {{12, false}, {13, true}, {14, true}, {15, true}, {16, true}, {17, false}};
  // isFadingIn() covers a shorter span than the lift itself: it is true in frames 13 to 16, while
  // the cover is still shown in 12 and 17.
  for (const auto& f : lift) {
    rig.harness.step();
    EXPECT_EQ(cover.currentFrame(), f.frame);
    EXPECT_EQ(cover.isFadingIn(), f.fadingIn) << f.frame;
    EXPECT_TRUE(cover.isShown());
  }
  EXPECT_EQ(lifted, 0);
  rig.harness.step();
  EXPECT_TRUE(cover.isFinishedFadeIn());
  EXPECT_FALSE(cover.isShown()) << "frame 18 takes it off the display list";
  EXPECT_EQ(lifted, 1);
  // Thirty further frames would show a timeline that runs on or a callback that is called again.
  rig.harness.step(30);
  EXPECT_EQ(cover.currentFrame(), 18) << "stopped";
  EXPECT_EQ(lifted, 1);
}

TEST(Loading, TheAdvertComingVariantPlaysItsAnimationWhileCovered) {
  CoverRig rig;
  Loading& cover = *rig.cover;
  auto* in = cover.child<rt::MovieClip>("_in");
  ASSERT_TRUE(in);
  cover.changeToPreInter();
  EXPECT_EQ(in->currentFrame(), 2);
  auto* cm = in->child<rt::MovieClip>("cm_inter");
  ASSERT_TRUE(cm);
  // Stopped by hand first, so that finding it playing afterwards proves that the cover's script
  // started it.
  cm->stop();
  cover.startFadeOut();
  EXPECT_TRUE(cm->isPlaying()) << "frame 2 plays cm_inter";
  rig.harness.step(8);
  cover.startFadeIn();
  rig.harness.step(7);
  EXPECT_FALSE(cm->isPlaying()) << "frame 18 stops it";
  cover.changeToLoading();
  EXPECT_EQ(in->currentFrame(), 1);
}

TEST(Loading, WithoutItsArtTheCoverKeepsItsFramesAndSaysSo) {
  CoverRig rig;
  // The rig has just loaded the art, so it is cleared after the rig is built and before the second
  // cover is created. The trace opens before that cover too, because its constructor writes the
  // error.
  rt::ArtLibrary::get().clear();
  rt::TraceCapture trace;
  auto plain = std::make_shared<Loading>();
  EXPECT_TRUE(trace.contains("[Loading] <ERROR> "));
  EXPECT_EQ(plain->totalFrames(), BaseLoading::kEndFrame);
  rig.root->addChild(plain);
  int lifted = 0;
  plain->startFadeOut();
  plain->changeToPreInter();
  rig.harness.step(8);
  EXPECT_TRUE(plain->isFinishedFadeOut());
  plain->startFadeIn([&] { ++lifted; });
  rig.harness.step(7);
  EXPECT_EQ(lifted, 1);
  EXPECT_FALSE(plain->isShown());
  GameArt::loadAll();  // the other tests of this program need the art again
}

}  // namespace
