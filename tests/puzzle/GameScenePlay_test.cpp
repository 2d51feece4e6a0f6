// The puzzle scene end to end on the real start-up: a stage opened as the stage select opens it,
// played frame by frame by synthetic input through the stage, what the player sees and hears on
// the way, and the save on disk after.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/PopupReference.h"
#include "framework/LifecycleFixture.h"
#include "puzzle/CatchParts.h"
#include "puzzle/GameScene.h"
#include "runtime/display/TextField.h"
#include "runtime/render/FrameShot.h"
#include "runtime/render/Renderer.h"
#include "runtime/sound/SoundLog.h"
#include "support/CountingDecoder.h"
#include "support/FrameDiff.h"
#include "support/PuzzleDriver.h"

namespace {

class GameScenePlay : public ::testing::Test {
 protected:
  // The title's own sounds on the way in are not the puzzle's.
  void SetUp() override {
    game.toSelect();
    sounds.clear();
  }
  int plays(const char* sound) const { return static_cast<int>(sounds.of(rt::SoundLog::Kind::Play, sound).size()); }
  std::string counter(GameScene& scene) const { return scene.child<rt::TextField>("nokori_txt")->text(); }
  bool signShown(GameScene& scene) const { return scene.getChildByName("nukasi_mc")->visible(); }
  std::unique_ptr<rt::BitmapData> frame() { return rt::FrameShot::capture(game.harness.stage()); }

  spine::AppFolder folder;
  life::Game game;
  PuzzleDriver drive{game.harness, game.main()};
  rt::SoundLog sounds;
};

// A stage's pictures are decoded while the loading cover is down: from the frame in which it
// starts to lift, through the play, the finished object's clip and the clear pop-up, none is.
TEST_F(GameScenePlay, NoPictureIsDecodedOnceTheCoverLifts) {
  CountingDecoder counting;  // the stage's pictures are decoded afresh
  game.main().so->data->get("clear_data").get(1).set(1, rt::Value(0));  // new, as the stage select opens it
  game.main().NEXT_WORLD = 1;
  game.main().NEXT_STAGE = 1;
  game.scenes().toScene(SceneClass::of<GameScene>());
  ASSERT_TRUE(game.harness.stepUntil([&] { return drive.started(); }, 400));
  const int underCover = counting.decodes;
  EXPECT_GT(underCover, 0);
  drive.settle();
  ASSERT_TRUE(drive.playToEnd());
  ASSERT_EQ(drive.scene()->clear_flg, 1);
  game.harness.step(120);  // the finished object's clip, the clear pop-up and its key
  EXPECT_EQ(counting.decodes, underCover);
}

// The renderer's shortcuts on the real stage, over every frame of a carried part, the last part
// placed, the finished object's clip with its turning glow and the clear pop-up: a frame whose
// unchanged bottom is copied from the frames before is, byte for byte, the frame painted in full;
// large translucent fills laid through a coverage mask round at most one level apart from cairo's
// own fill (a few pixels of the clip's burst on a few frames).
TEST_F(GameScenePlay, EveryFrameIsTheFramePaintedInFull) {
  GameScene& scene = drive.open(1, 1);
  ASSERT_TRUE(scene.opened());
  rt::Renderer masksOnly({false, true}), plain({false, false});
  int frames = 0;
  std::size_t restored = 0;
  auto stepAndCompare = [&](const char* when) {
    game.harness.step();
    const auto fast = frame();
    restored += rt::Renderer::get().restoredPaints();
    rt::BitmapData inFull(fast->width(), fast->height(), false, 0), straight(fast->width(), fast->height(), false, 0);
    masksOnly.renderStage(game.harness.stage(), inFull, 1);
    plain.renderStage(game.harness.stage(), straight, 1);
    EXPECT_EQ(framediff::differing(*fast, inFull), 0) << when << ", frame " << frames;
    EXPECT_LE(framediff::largestChannelDifference(*fast, straight), 1) << when << ", frame " << frames;
    ++frames;
  };

  drive.pickByLongPress(1);
  const rt::Point from = drive.at;
  const rt::Point to{scene.placePoint(1).x, scene.placePoint(1).y + scene.liftHeight()};
  for (int i = 1; i <= 12; ++i) {
    drive.at = {from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12};
    game.harness.move(drive.at);
    stepAndCompare("a part carried");
  }
  drive.lift();
  ASSERT_TRUE(drive.playToEnd());
  ASSERT_EQ(scene.clear_flg, 1);
  for (int i = 0; i < 120; ++i) stepAndCompare("the finished object's clip and the clear pop-up");
  EXPECT_GT(restored, 0u) << "the kept bottom served";
}

// 1_4, the lifeguard tower: the sand (place 1) refuses once any leg (2 to 5) stands, so a leg
// first leaves the stage stuck.
TEST_F(GameScenePlay, AStageThatCanLockIsPlayedFromEmptyToItsEnd) {
  GameScene& scene = drive.open(1, 4);
  ASSERT_TRUE(scene.opened());
  EXPECT_EQ(scene.child<rt::TextField>("no_txt")->text(), "No.04");
  EXPECT_EQ(scene.child<rt::TextField>("heya_txt")->text(), "かんしとう");
  EXPECT_EQ(counter(scene), "0/22");
  EXPECT_FALSE(signShown(scene));

  // Misses: over the assembly with "SE_OSENAI", over the strip silently; both fly back.
  drive.pickByLongPress(1);
  drive.carryTo({560, 480});
  EXPECT_TRUE(popuptest::matchesReference(*frame(), "puzzle_carried"));
  drive.lift();
  EXPECT_EQ(plays("SE_OSENAI"), 1);
  drive.pickBySteepDrag(1);
  drive.carryTo({320, 610});
  drive.lift();
  EXPECT_EQ(plays("SE_OSENAI"), 1);
  EXPECT_TRUE(scene.partOnStrip(1));
  EXPECT_EQ(counter(scene), "0/22");

  // A leg first: accepted, and the stage is stuck.
  drive.drop(2, 2, true);
  EXPECT_TRUE(scene.placeShown(2));
  EXPECT_EQ(counter(scene), "1/22");
  EXPECT_EQ(plays("SE_KATI"), 1);
  EXPECT_EQ(plays("SE_TUTI"), 1);
  EXPECT_TRUE(signShown(scene));
  EXPECT_TRUE(popuptest::matchesReference(*frame(), "puzzle_stuck"));

  // The sand now: it flies in and bounces with "SE_BOIN", the leg shakes nine frames and rests.
  const rt::Point rest = scene.placePoint(2);
  drive.pickByLongPress(1);
  drive.carryTo(scene.placePoint(1));
  game.harness.release(drive.at);
  std::vector<rt::Point> shake;
  for (int i = 0; i < 40 && shake.size() < 10; ++i) {
    game.harness.step();
    if (scene.rules()->yure_arr()[2] > 0 || !shake.empty()) {
      const rt::Point p = scene.placePoint(2);
      shake.push_back({p.x - rest.x, p.y - rest.y});
    }
  }
  ASSERT_EQ(shake.size(), 10u);
  for (std::size_t j = 1; j <= 9; ++j) {
    EXPECT_NEAR(shake[j - 1].x, PuzzleRules::MOVE_YURE_X[j], 1e-9) << j;
    EXPECT_NEAR(shake[j - 1].y, PuzzleRules::MOVE_YURE_Y[j], 1e-9) << j;
  }
  EXPECT_NEAR(shake[9].x, 0, 1e-9);
  drive.settle();
  EXPECT_EQ(plays("SE_BOIN"), 1);
  EXPECT_EQ(counter(scene), "1/22");
  EXPECT_FALSE(scene.placeShown(1));
  EXPECT_TRUE(scene.partOnStrip(1));

  // Undo takes the leg back to the strip and the sign away.
  game.harness.tap(rt::Harness::centreOf(*scene.getChildByName("modoruBtn")));
  game.harness.step(2);
  EXPECT_EQ(plays("SE_OSENAI"), 2);
  EXPECT_EQ(counter(scene), "0/22");
  EXPECT_FALSE(scene.placeShown(2));
  EXPECT_TRUE(scene.partOnStrip(2));
  EXPECT_FALSE(signShown(scene));

  // The rest in hint order, the leg picked again on the way.
  EXPECT_TRUE(drive.playToEnd());
  EXPECT_EQ(scene.clear_flg, 1);
  EXPECT_EQ(counter(scene), "22/22");
  EXPECT_EQ(plays("SE_TUTI"), 1);

  const rt::ObjectPtr disk = folder.primaryOnDisk();
  ASSERT_TRUE(disk);
  const rt::Value data(disk);
  EXPECT_EQ(data["clear_data"][1][4].toInt(), 3);
  EXPECT_EQ(data["kagi_su"][3].toInt(), 2);  // 1_4 earns a key of kind 3
  EXPECT_EQ(data["view_new"].toInt(), 1);
  EXPECT_EQ(data["clear_world"].toInt(), 1);
  EXPECT_EQ(data["clear_stage"].toInt(), 4);
  EXPECT_EQ(data["clear_star"].toInt(), 2);
  EXPECT_EQ(data["back_data"][1][4][0].toInt(), 22);
  for (std::size_t p = 1; p <= 22; ++p) EXPECT_GT(data["chudan_data"][1][4][p].toInt(), 0) << p;
}

TEST_F(GameScenePlay, SavedStuckProgressShowsAsItWasWithoutTheStuckSound) {
  const rt::Value data(game.main().so->data);
  data["clear_data"][1].set(4, rt::Value(2));
  data["chudan_data"][1][4].set(2, rt::Value(2));
  data["back_data"][1][4].set(0, rt::Value(1));
  data["back_data"][1][4].set(1, rt::Value(2));
  GameScene& scene = drive.open(1, 4, true);
  EXPECT_EQ(counter(scene), "1/22");
  EXPECT_TRUE(scene.placeShown(2));
  EXPECT_FALSE(scene.placeShown(1));
  EXPECT_FALSE(scene.partOnStrip(2));
  EXPECT_TRUE(scene.partOnStrip(1));
  EXPECT_TRUE(signShown(scene));
  EXPECT_EQ(plays("SE_TUTI"), 0);
}

}  // namespace
