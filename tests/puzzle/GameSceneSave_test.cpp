// The puzzle's progress through the real file store: saved at a suspension (also while a part
// flies into its place) and read back by a new run on the same app-storage folder; damaged saves
// written as real files open empty, never crash, and are whole again after the next save.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/LifecycleFixture.h"
#include "puzzle/GameScene.h"
#include "runtime/core/Value.h"
#include "savedata/MyFileObject.h"
#include "support/PuzzleDriver.h"

namespace {

// One run of the game on the folder, from its start-up to the stage select.
struct GameRun {
  GameRun() { game.toSelect(); }
  life::Game game;
  PuzzleDriver drive{game.harness, game.main()};
};

// Ends a run as a kill does: nothing more is written, not even at exiting.
void kill(std::unique_ptr<GameRun>& run) {
  MyFileObject::test_NewRun();
  run.reset();
}

int slot(const rt::Value& data, const char* key, std::size_t i) { return data[key][1][4][i].toInt(); }


TEST(PuzzleSave, ASuspensionSavesThePartsAndTheOneInFlightForTheNextRun) {
  spine::AppFolder folder;
  auto run = std::make_unique<GameRun>();
  GameScene* scene = &run->drive.open(1, 4);
  run->drive.drop(1, 1);
  run->game.systemDeactivate();
  run->game.systemActivate();
  // The second part let go over its place, and the app suspended while it flies there.
  run->drive.pickByLongPress(2);
  run->drive.carryTo(scene->placePoint(2));
  run->game.harness.release(run->drive.at);
  run->game.harness.step(2);
  ASSERT_TRUE(scene->flying());
  run->game.systemDeactivate();
  kill(run);

  run = std::make_unique<GameRun>();
  scene = &run->drive.open(1, 4, true);
  EXPECT_TRUE(scene->placeShown(1));
  EXPECT_TRUE(scene->placeShown(2));
  EXPECT_FALSE(scene->partOnStrip(2));
  EXPECT_EQ(scene->rules()->placedCount(), 2);
  EXPECT_EQ(scene->rules()->clear_stat(), 2);
}

TEST(PuzzleSave, DamagedSavesOpenEmptyAndAreWholeAfterTheNextSave) {
  struct Case {
    const char* what;
    std::function<void(const rt::Value& chudan, const rt::Value& back)> damage;
    bool warned;
  };
  const rt::Value text(std::string("abc"));
  const Case cases[] = {
      {"a place out of range",
       [](const rt::Value& c, const rt::Value& b) {
         c.set(3, rt::Value(99));
         b.set(0, rt::Value(1));
         b.set(1, rt::Value(3));
       },
       true},
      {"a place held twice",
       [](const rt::Value& c, const rt::Value& b) {
         c.set(1, rt::Value(1));
         c.set(2, rt::Value(1));
         b.set(0, rt::Value(2));
         b.set(1, rt::Value(1));
         b.set(2, rt::Value(2));
       },
       true},
      {"an undo count above N", [](const rt::Value&, const rt::Value& b) { b.set(0, rt::Value(60)); }, true},
      {"slots that are texts",
       [text](const rt::Value& c, const rt::Value& b) {
         c.set(1, text);
         b.set(0, rt::Value(1));
         b.set(1, rt::Value(1));
       },
       true},
      {"slots missing",
       [](const rt::Value& c, const rt::Value& b) {
         c.array()->clear();
         b.array()->clear();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spine::AppFolder folder;
    auto run = std::make_unique<GameRun>();
    {
      const rt::Value data(run->game.main().so->data);
      c.damage(data["chudan_data"][1][4], data["back_data"][1][4]);
      run->game.main().so->flush();
    }
    kill(run);
    run = std::make_unique<GameRun>();
    GameScene& scene = run->drive.open(1, 4, true);
    EXPECT_EQ(scene.rules()->placedCount(), 0);
    EXPECT_EQ(run->game.harness.traceLog().count("is broken"), c.warned ? 1u : 0u);
    for (int p = 1; p <= 22; ++p) EXPECT_FALSE(scene.placeShown(p)) << p;
    run->game.systemDeactivate();  // the next save
    kill(run);
    // What the next run reads.
    run = std::make_unique<GameRun>();
    const rt::Value data(run->game.main().so->data);
    for (std::size_t i = 0; i <= 22; ++i) {
      EXPECT_TRUE(data["chudan_data"][1][4][i].isInteger()) << i;
      EXPECT_TRUE(data["back_data"][1][4][i].isInteger()) << i;
      EXPECT_EQ(slot(data, "chudan_data", i), 0) << i;
      EXPECT_EQ(slot(data, "back_data", i), 0) << i;
    }
    kill(run);
  }
}

TEST(PuzzleSave, ASaveWithEveryPartPlacedOpensWithTheLastOneBackAndCompletesAfterOneDrop) {
  spine::AppFolder folder;
  auto run = std::make_unique<GameRun>();
  {
    const rt::Value data(run->game.main().so->data);
    data["clear_data"][1].set(1, rt::Value(2));
    for (std::size_t p = 1; p <= 8; ++p) {
      data["chudan_data"][1][1].set(p, rt::Value(static_cast<int>(p)));
      data["back_data"][1][1].set(p, rt::Value(static_cast<int>(p)));
    }
    data["back_data"][1][1].set(0, rt::Value(8));
    run->game.main().so->flush();
  }
  kill(run);
  run = std::make_unique<GameRun>();
  GameScene& scene = run->drive.open(1, 1, true);
  EXPECT_EQ(run->game.harness.traceLog().count("has every part placed"), 1u);
  EXPECT_EQ(scene.rules()->placedCount(), 7);
  EXPECT_FALSE(scene.placeShown(8));
  EXPECT_TRUE(scene.partOnStrip(8));
  run->drive.drop(8, 8);
  EXPECT_EQ(scene.clear_flg, 1);
  EXPECT_EQ(scene.rules()->clear_stat(), 3);
}

}  // namespace
