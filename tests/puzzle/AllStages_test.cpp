// Every one of the 31 stages played to its end on the real start-up by synthetic input only: the
// parts in hint order, a free look-alike where a place's own part sits elsewhere, each lifted off
// the strip, carried and let go over its place.
#include <gtest/gtest.h>

#include <string>

#include "framework/LifecycleFixture.h"
#include "puzzle/GameScene.h"
#include "support/PuzzleDriver.h"

namespace {

struct Stage {
  int world;
  int stage;
};

class AllStages : public ::testing::TestWithParam<Stage> {};

TEST_P(AllStages, PlaysToItsEnd) {
  const Stage s = GetParam();
  spine::AppFolder folder;
  life::Game game;
  game.toSelect();
  PuzzleDriver drive(game.harness, game.main());
  GameScene& scene = drive.open(s.world, s.stage);
  ASSERT_TRUE(scene.opened());
  EXPECT_TRUE(drive.playToEnd());
  EXPECT_EQ(scene.clear_flg, 1);
  EXPECT_EQ(scene.rules()->placedCount(), scene.max_parts());
  EXPECT_EQ(scene.rules()->clear_stat(), 3);
}

std::vector<Stage> stages() {
  std::vector<Stage> all;
  for (int w = 1; w <= 6; ++w) {
    for (int s = 1; s <= 5; ++s) all.push_back({w, s});
  }
  all.push_back({7, 1});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Stages, AllStages, ::testing::ValuesIn(stages()),
                         [](const ::testing::TestParamInfo<Stage>& info) {
                           return "S" + std::to_string(info.param.world) + "_" + std::to_string(info.param.stage);
                         });

}  // namespace
