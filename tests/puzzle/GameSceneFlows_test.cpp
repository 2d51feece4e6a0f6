// The puzzle scene's ways out and its hint, end to end on the real start-up, tapped through the
// stage at the README's positions: back (yes and no), reset, the hint video with a test advert
// source (watched, cancelled, none in stock, the cool-down), and the completion with its effect,
// pop-up and the ending of the final stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/FadePop.h"
#include "framework/LifecycleFixture.h"
#include "framework/MainShori.h"
#include "support/PopupReference.h"
#include "puzzle/BackPop.h"
#include "puzzle/ClearMC.h"
#include "puzzle/ClearPop.h"
#include "puzzle/DogaGoPop.h"
#include "puzzle/DogaPop.h"
#include "puzzle/GameScene.h"
#include "puzzle/HintMC.h"
#include "puzzle/ResetPop.h"
#include "runtime/core/Value.h"
#include "runtime/display/TextField.h"
#include "runtime/render/FrameShot.h"
#include "runtime/sound/SoundLog.h"
#include "screens/EndingScene.h"
#include "screens/SelectScene.h"
#include "support/PuzzleDriver.h"
#include "support/VideoAdSource.h"

namespace {

// Exercises the puzzle scene's exits and its hint by tapping stage positions, stepping frames and
// reading back what the scene, the live scene type and the save on disk then say. A test opens a
// stage through the driver, taps a control, steps until the pop-up reaches the frame it is to be
// answered at, taps the answer and steps once more so that the scene reads it. The exits meet in
// ido_flg, which the wipe and the scene change follow. Saves are read from the folder rather than
// from memory, so a value checked there has really been written.
constexpr rt::Point kBack{62, 60};
constexpr rt::Point kHint{578, 60};
constexpr rt::Point kTab{604, 180};
constexpr rt::Point kReset{572, 166};
constexpr rt::Point kBackYes{200, 770};
constexpr rt::Point kBackNo{440, 770};
constexpr rt::Point kResetYes{200, 790};
constexpr rt::Point kHintPlay{180, 790};
constexpr rt::Point kHintGoClose{320, 820};
constexpr rt::Point kClearClose{180, 962};
constexpr rt::Point kClearRetry{460, 962};

class Flows : public ::testing::Test {
 protected:
  void SetUp() override { game.toSelect(); }
  // Runs before the members are destroyed, so the game gets its own advert source back while it
  // still exists. keptAds is empty in tests that never called videoAds(), and those are left as
  // they are.
  void TearDown() override {
    if (keptAds) game.main().adManager = std::move(keptAds);
  }
  rt::Harness& h() { return game.harness; }
  // A tap, and the tap registry's callback 1 ms after the release.
  void tap(rt::Point p) {
    game.harness.tap(p);
    game.harness.advanceMs(2);
  }
  int plays(const char* sound) const { return static_cast<int>(sounds.of(rt::SoundLog::Kind::Play, sound).size()); }
  // The game's advert source put aside for one with a rewarded video in stock.
  VideoAdSource& videoAds() {
    // Call this once per test: a second call would move the test source into keptAds and destroy
    // the game's own. The returned reference is valid until TearDown puts the old source back.
    keptAds = std::move(game.main().adManager);
    auto ads = std::make_unique<VideoAdSource>();
    // Taken before the move below, after which the local pointer is empty.
    VideoAdSource& ref = *ads;
    game.main().adManager = std::move(ads);
    return ref;
  }
  void stepUntilFrame(rt::MovieClip& clip, int frame) {
    // A failed ASSERT leaves only this helper, so the calling test carries on after the failure is
    // recorded.
    ASSERT_TRUE(h().stepUntil([&] { return clip.currentFrame() == frame; }, 120)) << "frame " << frame;
  }
  const SceneClass* live() { return game.main().sceneController->getStartClass(); }

  // Declared ahead of the game so that it is set up first and outlives it; the driver in turn is
  // built from the game's harness and main object and must come after both.
  spine::AppFolder folder;
  life::Game game;
  PuzzleDriver drive{game.harness, game.main()};
  rt::SoundLog sounds;
  std::unique_ptr<AdManager> keptAds;
};

TEST_F(Flows, BackAndYesSavesAndLeavesOnceTheWipeHasEnded) {
  GameScene& scene = drive.open(1, 4);
  drive.drop(1, 1);
  tap(kBack);
  ASSERT_NE(scene.backPop(), nullptr);
  stepUntilFrame(*scene.backPop(), BackPop::kInputFrame);
  tap(kBackYes);
  h().step();  // the frame step reads the answer
  // 1 stands for leaving to the stage select and 2 for opening the same stage again; 0 means that
  // no exit was chosen.
  EXPECT_EQ(scene.ido_flg, 1);
  // Saved before the wipe: part 1 in place 1, the state 2.
  const rt::Value disk(folder.primaryOnDisk());
  // Indexed by world, stage and part, with the place as the value; slot 0 of back_data holds the
  // undo count instead.
  EXPECT_EQ(disk["chudan_data"][1][4][1].toInt(), 1);
  EXPECT_EQ(disk["clear_data"][1][4].toInt(), 2);
  ASSERT_EQ(scene.wipe()->_is_stat(), 1);
  EXPECT_EQ(scene.wipe()->_is_mode(), 1);
  h().step(2);
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(h().stage()), "puzzle_leave_wipe"));
  int frames = 0;
  // The scene change must not begin while the wipe is still running. The limit of 200 keeps a wipe
  // that never ends from hanging the test; the step after the loop is the one in which the scene
  // starts the change.
  while (scene.wipe()->_is_stat() == 1 && frames < 200) {
    EXPECT_FALSE(game.main().sceneController->isChanging());
    h().step();
    ++frames;
  }
  h().step();
  EXPECT_TRUE(game.main().sceneController->isChanging());
  ASSERT_TRUE(h().stepUntil([&] { return live() == SceneClass::of<SelectScene>(); }, 200));
}

TEST_F(Flows, BackAndNoChangesNothingAndResetAndYesOpensTheStageAnew) {
  GameScene& scene = drive.open(1, 4);
  drive.drop(1, 1);
  tap(kBack);
  stepUntilFrame(*scene.backPop(), BackPop::kInputFrame);
  tap(kBackNo);
  h().step(8);
  EXPECT_EQ(scene.ido_flg, 0);
  EXPECT_EQ(scene.backPop()->_is_stat(), 0);
  EXPECT_FALSE(scene._return_check());
  EXPECT_TRUE(scene.placeShown(1));

  // The reset button sits in the menu band, so the band has to be opened and given its run before
  // the button can be tapped.
  tap(kTab);
  h().step(12);
  tap(kReset);
  ASSERT_NE(scene.resetPop(), nullptr);
  stepUntilFrame(*scene.resetPop(), ResetPop::kInputFrame);
  tap(kResetYes);
  h().step();
  EXPECT_EQ(scene.ido_flg, 2);
  const rt::Value disk(folder.primaryOnDisk());
  EXPECT_EQ(disk["chudan_data"][1][4][1].toInt(), 0);
  // With the undo count at 0 the reopened stage has nothing to take back, matching the emptied
  // places.
  EXPECT_EQ(disk["back_data"][1][4][0].toInt(), 0);
  EXPECT_EQ(disk["clear_data"][1][4].toInt(), 2);  // the state is kept
  ASSERT_TRUE(drive.startedAfter(scene));
  // Fetched from the driver again, because the reset replaced the scene that the local reference
  // names.
  EXPECT_EQ(drive.scene()->rules()->placedCount(), 0);
  EXPECT_EQ(drive.scene()->world_no(), 1);
  EXPECT_EQ(drive.scene()->stage_no(), 4);
}

TEST_F(Flows, AWatchedVideoShowsTheGhostAndTheHintPopUp) {
  VideoAdSource& ads = videoAds();
  GameScene& scene = drive.open(1, 4);
  tap(kHint);
  DogaPop* offer = scene.dogaPop();
  ASSERT_NE(offer, nullptr);
  stepUntilFrame(*offer, DogaPop::kRestFrame);
  // Cancelled: the offer stays open and takes taps again.
  tap(kHintPlay);
  h().step();
  ASSERT_TRUE(ads.isPlaying());
  // The argument tells whether the video was watched to its end: false must leave the offer open
  // without a ghost, true must bring the ghost.
  ads.closeVideo(false);
  h().advanceMs(1100);
  h().step(2);
  EXPECT_EQ(offer->_is_stat(), 1);
  EXPECT_EQ(scene.hintMC(), nullptr);
  // Watched: the app pauses (the scene saves) and resumes, then the ghost and the hint pop-up.
  tap(kHintPlay);
  h().step();
  ASSERT_TRUE(ads.isPlaying());
  // Set while the video covers the game and back at 0 after the resume, so both ends of the pause
  // are checked.
  EXPECT_EQ(game.main().chudanFlg, 1);
  ads.closeVideo(true);
  h().advanceMs(1100);
  h().step(2);
  EXPECT_EQ(game.main().chudanFlg, 0);
  ASSERT_NE(scene.hintMC(), nullptr);
  EXPECT_EQ(scene.hintMC()->_is_stat(), 1);
  EXPECT_EQ(scene.hintMC()->selectParts(), 1);  // the sand first
  EXPECT_DOUBLE_EQ(scene.hintMC()->alpha(), HintMC::kAlpha);
  ASSERT_NE(scene.dogaGoPop(), nullptr);
  EXPECT_EQ(scene.dogaGoPop()->_is_stat(), 1);
  EXPECT_EQ(offer->_is_stat(), 0);
  EXPECT_GT(game.main().so->data->get("reward_time").toNumber(), 0);
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(h().stage()), "puzzle_hint"));
  tap(kHintGoClose);
  h().step(8);
  EXPECT_EQ(scene.dogaGoPop()->_is_stat(), 0);
  // One second shown, one hidden.
  const bool first = scene.hintMC()->visible();
  int flips = 0;
  // At 24 frames a second, 48 steps are one full cycle of shown and hidden. Wherever in the cycle
  // the count starts, it meets two changes and ends in the state it began with.
  for (int i = 0; i < 48; ++i) {
    const bool before = scene.hintMC()->visible();
    h().step();
    if (scene.hintMC()->visible() != before) ++flips;
  }
  EXPECT_EQ(flips, 2);
  EXPECT_EQ(scene.hintMC()->visible(), first);
  // Accepted into its place, the ghost closes.
  drive.drop(1, 1);
  EXPECT_EQ(scene.hintMC()->_is_stat(), 0);
  EXPECT_FALSE(scene.hintMC()->visible());
}

TEST_F(Flows, WithoutAVideoOrInTheCoolDownTheOfferCannotPlay) {
  // No advert source: the no-video message.
  GameScene& scene = drive.open(1, 1);
  tap(kHint);
  stepUntilFrame(*scene.dogaPop(), DogaPop::kRestFrame);
  auto* text = dynamic_cast<rt::TextField*>(scene.dogaPop()->findByPath("s3.setumei_txt"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), DogaPop::kNoVideoText);
  // Compared as a difference, because this fixture does not clear the sounds logged on the way to
  // the stage select.
  const int osenai = plays("SE_OSENAI");
  tap(kHintPlay);
  EXPECT_EQ(plays("SE_OSENAI"), osenai + 1);
  EXPECT_EQ(scene.dogaPop()->play_flg, 0);
}

TEST_F(Flows, APlayClockBeforeTheLastHintShowsTheTimeLeft) {
  videoAds();
  // The last hint lies 65 s ahead of the clock (the device clock was set back).
  game.main().so->data->set("reward_time", rt::Value(rt::Runtime::get().clock().wallMs() + 65000));
  GameScene& scene = drive.open(1, 1);
  EXPECT_EQ(scene.doga_time_flg, 0);
  tap(kHint);
  stepUntilFrame(*scene.dogaPop(), DogaPop::kRestFrame);
  h().step(30);
  auto* text = dynamic_cast<rt::TextField*>(scene.dogaPop()->findByPath("s3.setumei_txt"));
  ASSERT_NE(text, nullptr);
  // Matches 00:50 to 00:59, so the test does not depend on the exact second reached while the
  // stage and the pop-up open.
  EXPECT_NE(text->text().find("00:5"), std::string::npos) << text->text();
  tap(kHintPlay);
  EXPECT_EQ(scene.dogaPop()->play_flg, 0);
}

TEST_F(Flows, TheHintButtonDoesNothingDuringTheWipeAFlightOrAPopUp) {
  game.main().NEXT_WORLD = 1;
  game.main().NEXT_STAGE = 1;
  game.main().so->data->get("clear_data").get(1).set(1, rt::Value(0));
  game.main().sceneController->toScene(SceneClass::of<GameScene>());
  // Stops as soon as the scene has started, with the wipe still running. The driver has no scene
  // until the change is done, hence the null check first.
  ASSERT_TRUE(h().stepUntil([&] { return drive.scene() && drive.scene()->_start_end == 1; }, 400));
  GameScene& scene = *drive.scene();
  ASSERT_EQ(scene.wipe()->_is_stat(), 1);
  tap(kHint);
  // The offer is created by a hint tap that is accepted, so a null pointer shows the tap was
  // refused.
  EXPECT_EQ(scene.dogaPop(), nullptr);
  drive.settle();
  drive.pickByLongPress(2);
  drive.carryTo({40, 200});
  h().release(drive.at);
  h().step(2);
  ASSERT_TRUE(scene.flying());
  tap(kHint);
  EXPECT_EQ(scene.dogaPop(), nullptr);
  // Lets the flight end, so that the back pop-up alone is what holds off the last hint tap.
  drive.settle();
  tap(kBack);
  h().step(4);
  tap(kHint);
  EXPECT_EQ(scene.dogaPop(), nullptr);
}

TEST_F(Flows, AFirstClearRunsTheEffectAndOpensThePopUpThatLeaves) {
  GameScene& scene = drive.open(1, 1);
  // Seven of the eight parts go in through the driver; the last is released by hand so that the
  // test can watch from the very step in which clear_flg turns 1.
  for (int p = 1; p <= 7; ++p) drive.drop(p, p);
  sounds.clear();
  drive.pickByLongPress(8);
  drive.carryTo(scene.placePoint(8));
  h().release(drive.at);
  ASSERT_TRUE(h().stepUntil([&] { return scene.clear_flg == 1; }, 40));
  ASSERT_NE(scene.clearMC(), nullptr);
  ASSERT_NE(scene.clearPop(), nullptr);
  EXPECT_EQ(scene.clearPop()->_is_stat(), 0);
  // Saved with the key already.
  EXPECT_EQ(rt::Value(folder.primaryOnDisk())["kagi_su"][1].toInt() + rt::Value(folder.primaryOnDisk())["kagi_su"][2].toInt() +
                rt::Value(folder.primaryOnDisk())["kagi_su"][3].toInt(),
            4);
  int stepsOnLast = 0;
  bool controlsHidden = false, objectPlayed = false;
  while (scene.clear_flg == 1 && stepsOnLast < 200) {
    h().step();
    // The effect can be gone after any step, so it is checked before its frame is read.
    if (!scene.clearMC()) break;
    if (scene.clearMC()->currentFrame() == ClearMC::kLastFrame) ++stepsOnLast;
    if (scene.clearMC()->currentFrame() == 20 && scene.clearTarget()) objectPlayed = scene.clearTarget()->isPlaying();
    if (scene.clearMC()->currentFrame() == 27) controlsHidden = !scene.getChildByName("modoruBtn")->visible();
    if (scene.clearMC()->currentFrame() == 26) {
      EXPECT_TRUE(scene.getChildByName("modoruBtn")->visible());
    }
  }
  // 72 steps are three seconds at 24 frames a second, spent on the effect's last frame before the
  // pop-up opens.
  EXPECT_EQ(stepsOnLast, 72);
  EXPECT_TRUE(objectPlayed);
  EXPECT_TRUE(controlsHidden);
  EXPECT_EQ(plays("SE_KIRAKIRA"), 1);
  EXPECT_EQ(plays("SE_HANABI"), 3);
  EXPECT_EQ(plays("SE_CRACK"), 1);
  EXPECT_EQ(scene.clear_flg, 2);
  EXPECT_EQ(scene.clearPop()->_is_stat(), 1);
  EXPECT_FALSE(game.main().adManager->isShownFooter());
  // The pop-up's run, then close: the save, the wipe, the stage select.
  ASSERT_TRUE(h().stepUntil([&] { return scene.clearPop()->currentFrame() == ClearPop::kLastFrame; }, 300));
  h().step(24 * 6);
  EXPECT_EQ(scene.clearMC(), nullptr);
  tap(kClearClose);
  h().step();
  EXPECT_EQ(scene.ido_flg, 1);
  EXPECT_EQ(scene.wipe()->_is_mode(), 1);
  ASSERT_TRUE(h().stepUntil([&] { return live() == SceneClass::of<SelectScene>(); }, 300));
}

TEST_F(Flows, RetryOpensTheClearedStageEmpty) {
  GameScene& scene = drive.open(1, 1);
  ASSERT_TRUE(drive.playToEnd());
  ASSERT_TRUE(h().stepUntil([&] { return scene.clear_flg == 2; }, 300));
  ASSERT_TRUE(h().stepUntil([&] { return scene.clearPop()->currentFrame() == ClearPop::kLastFrame; }, 300));
  h().step(24 * 6);
  tap(kClearRetry);
  h().step();
  EXPECT_EQ(scene.ido_flg, 2);
  const rt::Value disk(folder.primaryOnDisk());
  // Retry empties the board but keeps the stage as cleared: 3 is the state of a finished stage, 2
  // that of one in progress.
  EXPECT_EQ(disk["clear_data"][1][1].toInt(), 3);
  EXPECT_EQ(disk["back_data"][1][1][0].toInt(), 0);
  ASSERT_TRUE(drive.startedAfter(scene));
  EXPECT_EQ(drive.scene()->rules()->placedCount(), 0);
}

TEST_F(Flows, TheFinalStageLeadsToTheEndingWithoutAPopUp) {
  GameScene& scene = drive.open(7, 1);
  ASSERT_TRUE(drive.playToEnd());
  EXPECT_EQ(scene.clearPop(), nullptr);
  int stepsOnLast = 0;
  // Ends when clear_flg leaves 1, or after 200 steps on the last frame should it never do so.
  while (scene.clear_flg == 1 && stepsOnLast < 200) {
    h().step();
    if (scene.clearMC() && scene.clearMC()->currentFrame() == ClearMC::kLastFrame) ++stepsOnLast;
  }
  EXPECT_EQ(stepsOnLast, 72);
  ASSERT_TRUE(h().stepUntil([&] { return live() == SceneClass::of<EndingScene>(); }, 300));
  const rt::Value disk(folder.primaryOnDisk());
  EXPECT_EQ(disk["clear_data"][7][1].toInt(), 3);
  EXPECT_EQ(disk["kagi_su"][1].toInt() + disk["kagi_su"][2].toInt() + disk["kagi_su"][3].toInt(), 3);
  // A clear of 1_4 writes 1 here, but the final stage leaves 0.
  EXPECT_EQ(disk["view_new"].toInt(), 0);
}

}  // namespace
