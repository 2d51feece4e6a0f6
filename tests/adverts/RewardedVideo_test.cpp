// A rewarded video from an advert source that has one, on the whole game: the app pauses itself
// while the video plays and resumes before the result reaches the caller.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/LifecycleFixture.h"
#include "support/VideoAdSource.h"

namespace {

// The game at the stage select with a video source in place of its own coordinator.
struct VideoRig {
  VideoRig() {
    game.toSelect();
    kept = std::move(game.app->adManager);
    auto source = std::make_unique<VideoAdSource>();
    // The raw pointer is taken before the move, which leaves source empty; it stays good while the
    // app holds the source.
    ads = source.get();
    game.app->adManager = std::move(source);
  }
  // Runs before the members are destroyed, so the game gets its own manager back while it still
  // exists, and the video source dies here.
  ~VideoRig() { game.app->adManager = std::move(kept); }

  void play() {
    // The callback holds this, so the rig must stay alive and in place until the video has
    // reported.
    ads->playRewardedAd("Hint", [this](const std::string& r) {
      results.push_back(r);
      pausedAtResult = game.app->chudanFlg == 1;
    });
  }

  life::Game game;
  std::unique_ptr<AdManager> kept;
  VideoAdSource* ads = nullptr;
  std::vector<std::string> results;
  // Starts true so that a callback that never runs fails the check for a resumed app.
  bool pausedAtResult = true;
};

TEST(RewardedVideo, TheGameStandsStillUntilOneSecondAfterTheClose) {
  struct Case {
    const char* intent;
    bool watched;
    const char* result;
  };
  for (const Case& c : {Case{"watched to the end", true, "finished"}, Case{"closed early", false, "canceled"}}) {
    VideoRig rig;
    rig.play();
    ASSERT_TRUE(rig.ads->isPlaying()) << c.intent;
    EXPECT_EQ(rig.game.app->chudanFlg, 1) << c.intent;
    EXPECT_EQ(rig.game.frameRate(), 0) << c.intent;
    EXPECT_TRUE(MainShori::chudanSystemFlg) << c.intent << ": an app-initiated pause";
    const auto frames = rig.game.harness.frames();
    rig.game.harness.advanceMs(3000);
    EXPECT_EQ(rig.game.harness.frames(), frames) << c.intent << ": no frame runs while the video plays";

    rig.ads->closeVideo(c.watched);
    // 999 ms and then 1 ms more pin the delay to 1000 ms: nothing is reported just before it, and
    // the result is there right on it.
    rig.game.harness.advanceMs(999);
    EXPECT_TRUE(rig.results.empty()) << c.intent;
    EXPECT_EQ(rig.game.app->chudanFlg, 1) << c.intent;
    rig.game.harness.advanceMs(1);
    EXPECT_EQ(rig.results, std::vector<std::string>{c.result}) << c.intent;
    EXPECT_FALSE(rig.pausedAtResult) << c.intent << ": the app resumes before the result";
    EXPECT_EQ(rig.game.frameRate(), 24) << c.intent;
    rig.game.harness.step(3);
    EXPECT_GT(rig.game.harness.frames(), frames) << c.intent << ": frames run again";
    EXPECT_EQ(rig.ads->plays, std::vector<std::string>{"Hint"}) << c.intent;
  }
}

TEST(RewardedVideo, OneThatFailsToShowReportsAtOnceAfterTheResume) {
  VideoRig rig;
  rig.play();
  // The clock is not advanced between this call and the checks, so the result has to come at once.
  rig.ads->failToShow();
  EXPECT_EQ(rig.results, std::vector<std::string>{"failed"});
  EXPECT_FALSE(rig.pausedAtResult);
  EXPECT_FALSE(MainShori::chudanSystemFlg);
  // Twice the one-second wait that follows a close, so a second, delayed report would have come by
  // then.
  rig.game.harness.advanceMs(2000);
  EXPECT_EQ(rig.results.size(), 1u) << "the callback runs once";
}

TEST(RewardedVideo, NoneReadyMeansNoPause) {
  VideoRig rig;
  rig.ads->videoReady = false;
  rig.play();
  EXPECT_EQ(rig.results, std::vector<std::string>{"failed"});
  EXPECT_EQ(rig.game.app->chudanFlg, 0);
  EXPECT_TRUE(rig.ads->plays.empty());
}

}  // namespace
