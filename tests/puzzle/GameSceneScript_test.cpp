// Stage 1_1 played from a committed input script (tests/puzzle/scripts/play_1_1.txt, written from
// the README and stage-coords), parsed by rt::InputScript and fed through rt::InputFeed as the
// game's headless runner feeds it, after the stage was opened as the stage select opens it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/LifecycleFixture.h"
#include "puzzle/GameScene.h"
#include "runtime/launch/AppLifecycle.h"
#include "runtime/launch/InputFeed.h"
#include "runtime/launch/InputScript.h"
#include "support/PuzzleDriver.h"

namespace {

TEST(PuzzleScript, StageOneOnePlaysToItsEndFromItsScript) {
  std::vector<rt::ScriptedInput> script;
  ASSERT_TRUE(rt::InputScript::load(std::string(KP_TEST_DIR) + "/scripts/play_1_1.txt", script));
  ASSERT_FALSE(script.empty());
  spine::AppFolder folder;
  life::Game game;
  game.toSelect();
  PuzzleDriver drive(game.harness, game.main());
  GameScene& scene = drive.open(1, 1);
  rt::AppLifecycle lifecycle(game.harness.stage());
  rt::InputFeed feed(game.harness.stage(), lifecycle);
  std::size_t at = 0;
  for (std::uint64_t frame = 1; frame <= script.back().frame + 24; ++frame) {
    while (at < script.size() && script[at].frame <= frame) feed.deliver(script[at++]);
    game.harness.step();
  }
  EXPECT_EQ(scene.rules()->placedCount(), 8);
  EXPECT_EQ(scene.clear_flg, 1);
}

}  // namespace
