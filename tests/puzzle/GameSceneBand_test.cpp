// The puzzle scene's menu band and sound switch on the real start-up, tapped through the stage at
// the positions the README gives: the band's runs and their gate, its silent close when a gesture
// starts, the switch's two resting frames, what it does to the sound and to the save map.
#include <gtest/gtest.h>

#include "framework/LifecycleFixture.h"
#include "support/PopupReference.h"
#include "puzzle/GameScene.h"
#include "runtime/core/Value.h"
#include "runtime/render/FrameShot.h"
#include "runtime/sound/SoundLog.h"
#include "support/PuzzleDriver.h"

namespace {

constexpr rt::Point kTabClosed{604, 180};
constexpr rt::Point kTabOpen{330, 180};
constexpr rt::Point kSound{460, 166};

class Band : public ::testing::Test {
 protected:
  void SetUp() override {
    game.toSelect();
    scene = &drive.open(1, 1);
    band = scene->child<rt::MovieClip>("menu_mc");
    oto = dynamic_cast<rt::MovieClip*>(scene->findByPath("menu_mc._obi.otoBtn"));
    arrow = dynamic_cast<rt::MovieClip*>(scene->findByPath("menu_mc._obi.yazirusi_mc"));
    ASSERT_TRUE(band && oto && arrow);
  }
  int plays(const char* sound) const { return static_cast<int>(sounds.of(rt::SoundLog::Kind::Play, sound).size()); }
  // A tap, and the tap registry's callback 1 ms after the release.
  void tap(rt::Point p) {
    game.harness.tap(p);
    game.harness.advanceMs(2);
  }
  void open() {
    tap(kTabClosed);
    game.harness.step(12);
    ASSERT_EQ(band->currentFrame(), 11);
  }

  spine::AppFolder folder;
  life::Game game;
  PuzzleDriver drive{game.harness, game.main()};
  rt::SoundLog sounds;
  GameScene* scene = nullptr;
  rt::MovieClip* band = nullptr;
  rt::MovieClip* oto = nullptr;
  rt::MovieClip* arrow = nullptr;
};

TEST_F(Band, TheTabOpensAndClosesTheBandAndATapDuringItsRunLeavesItAsItIs) {
  EXPECT_EQ(band->currentFrame(), 1);
  EXPECT_FALSE(oto->visible());
  tap(kTabClosed);
  EXPECT_EQ(plays("SE_BUTTON"), 1);
  EXPECT_TRUE(band->isPlaying());
  EXPECT_EQ(arrow->currentFrame(), 2);
  EXPECT_TRUE(oto->visible());
  // Tapped again where the tab is near the end of its run: the tap sounds (the gate is open), the
  // band runs on.
  game.harness.step(5);
  const int during = band->currentFrame();
  ASSERT_LT(during, 9);
  tap(rt::Harness::centreOf(*scene->findByPath("menu_mc._obi.hirakuBtn")));
  EXPECT_EQ(plays("SE_BUTTON"), 2);
  EXPECT_EQ(band->currentFrame(), during + 2);
  EXPECT_TRUE(band->isPlaying());
  game.harness.step(12);
  EXPECT_EQ(band->currentFrame(), 11);
  EXPECT_FALSE(band->isPlaying());

  tap(kTabOpen);
  EXPECT_EQ(arrow->currentFrame(), 1);
  game.harness.step(8);
  EXPECT_EQ(band->currentFrame(), 16);
  EXPECT_FALSE(oto->visible());
  EXPECT_EQ(plays("SE_BUTTON"), 3);
}

TEST_F(Band, AScrollOrAPickClosesTheOpenBandSilently) {
  open();
  const int buttons = plays("SE_BUTTON");
  drive.bringIntoView(8);  // a scroll
  EXPECT_GE(band->currentFrame(), 12);
  EXPECT_EQ(arrow->currentFrame(), 1);
  game.harness.step(8);
  EXPECT_EQ(band->currentFrame(), 16);

  open();
  drive.pickByLongPress(2);
  EXPECT_GE(band->currentFrame(), 12);
  drive.carryTo({40, 200});
  drive.lift();
  EXPECT_EQ(plays("SE_BUTTON"), buttons + 1);  // only the second opening's tap
}

TEST_F(Band, TheSoundSwitchTurnsTheSoundOffAndOnAndTakesTapsOnlyAtRest) {
  open();
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(game.harness.stage()), "puzzle_band_open"));
  ASSERT_EQ(oto->currentFrame(), 12);  // on
  tap(kSound);
  EXPECT_EQ(plays("SE_SWICH"), 1);
  EXPECT_EQ(scene->soundFlg, 1);
  tap(kSound);  // the switch is on its way off: ignored
  EXPECT_EQ(plays("SE_SWICH"), 1);
  game.harness.step(20);
  EXPECT_EQ(oto->currentFrame(), 1);
  EXPECT_FALSE(oto->isPlaying());
  EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(game.harness.stage()), "puzzle_sound_off"));
  // Off in the map, not on disk until someone flushes.
  EXPECT_EQ(game.main().so->data->get("soundNg").toInt(), 1);
  EXPECT_EQ(rt::Value(folder.primaryOnDisk())["soundNg"].toInt(), 0);
  // Effects now play at volume 0.
  sounds.clear();
  tap({578, 590});  // undo with nothing placed: "SE_OSENAI"
  const auto off = sounds.of(rt::SoundLog::Kind::Play, "SE_OSENAI");
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].volume, 0);

  tap(kSound);
  EXPECT_EQ(scene->soundFlg, 0);
  EXPECT_EQ(game.main().so->data->get("soundNg").toInt(), 0);
  game.harness.step(14);
  EXPECT_EQ(oto->currentFrame(), 12);
  sounds.clear();
  tap({578, 590});
  const auto on = sounds.of(rt::SoundLog::Kind::Play, "SE_OSENAI");
  ASSERT_EQ(on.size(), 1u);
  EXPECT_GT(on[0].volume, 0);
}

}  // namespace
