// The pick-up gesture on the real puzzle scene at 24 frames a second, frame by frame through the
// stage's input: which press becomes a pick, a scroll or nothing, when each is decided, and how a
// picked part is lifted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/LifecycleFixture.h"
#include "puzzle/CatchParts.h"
#include "puzzle/GameScene.h"
#include "puzzle/MyScroll.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/ArtLibrary.h"
#include "support/PuzzleDriver.h"

namespace {

class Gesture : public ::testing::Test {
 protected:
  void SetUp() override {
    game.toSelect();
    scene = &drive.open(1, 1);
  }
  rt::Harness& h() { return game.harness; }
  // A press at whole units (a press at a fraction of a unit counts as a move in every frame),
  // and the frame step that takes it (touch-down point, time, candidate).
  void pressAt(rt::Point p) {
    h().press({std::round(p.x), std::round(p.y)});
    h().step(2);
  }
  std::int64_t sincePress() const { return rt::getTimer() - scene->move_time; }
  int heldPart() const { return scene->heldSprite() ? scene->heldSprite()->_my_no() : 0; }

  spine::AppFolder folder;
  life::Game game;
  PuzzleDriver drive{game.harness, game.main()};
  GameScene* scene = nullptr;
};

TEST_F(Gesture, ASteepDragPicksAtTheFirstLookPastSeventyMilliseconds) {
  const rt::Point slot = scene->slotPoint(2);
  pressAt(slot);
  ASSERT_EQ(scene->down_start, 1);
  ASSERT_EQ(scene->horyu_no, 2);
  h().move({slot.x + 4, slot.y - 30});
  for (int i = 0; i < 4 && heldPart() == 0; ++i) {
    EXPECT_EQ(scene->move_type, 0);
    h().step();
  }
  EXPECT_EQ(heldPart(), 2);
  EXPECT_EQ(scene->move_type, 1);
  EXPECT_GE(sincePress(), GameScene::kDecideMs);
  EXPECT_LT(sincePress(), GameScene::kDecideMs + 42);  // the first frame step past 70 ms
  EXPECT_FALSE(scene->partOnStrip(2));
}

TEST_F(Gesture, AFlatDragOfTwelveUnitsScrollsTheStrip) {
  const rt::Point slot = scene->slotPoint(2);
  pressAt(slot);
  h().move({slot.x + 12, slot.y + 2});
  for (int i = 0; i < 4 && scene->move_type == 0; ++i) h().step();
  EXPECT_EQ(scene->move_type, 2);
  EXPECT_EQ(heldPart(), 0);
  EXPECT_TRUE(scene->strip()->started());
}

TEST_F(Gesture, ADragOverTwoHundredUpDecidesNothingAndTheLongPressPicksAtThreeHundred) {
  const rt::Point slot = scene->slotPoint(2);
  pressAt(slot);
  h().move({slot.x, slot.y - 230});
  h().step(3);
  EXPECT_EQ(scene->move_type, 0);
  EXPECT_EQ(heldPart(), 0);
  while (heldPart() == 0 && sincePress() < 1000) h().step();
  EXPECT_EQ(heldPart(), 2);
  EXPECT_GE(sincePress(), GameScene::kLongPressMs);
  EXPECT_LT(sincePress(), GameScene::kLongPressMs + 42);
}

TEST_F(Gesture, HoldingStillPicksAPartAtThreeHundredAndNothingOnEmptyStrip) {
  const rt::Point slot = scene->slotPoint(7);
  pressAt(slot);
  int frames = 0;
  while (heldPart() == 0 && frames < 20) {
    EXPECT_LT(sincePress(), GameScene::kLongPressMs);
    h().step();
    ++frames;
  }
  EXPECT_EQ(heldPart(), 7);
  drive.at = slot;
  drive.lift();  // released over the strip: it flies back without a sound

  // Below the slots, between two of them: no candidate; holding still does nothing.
  pressAt({slot.x + 88, slot.y + 100});
  EXPECT_EQ(scene->down_start, 1);
  EXPECT_EQ(scene->horyu_no, 0);
  h().step(12);
  EXPECT_EQ(heldPart(), 0);
  EXPECT_EQ(scene->move_type, 0);
  h().release({slot.x + 88, slot.y + 100});
  h().step(2);
  EXPECT_EQ(scene->down_start, 0);
}

TEST_F(Gesture, APressAboveTheStripIsNotATouchButAPressOnACoastingStripIs) {
  pressAt({320, scene->herfLimit() - 4});
  EXPECT_EQ(scene->down_start, 0);
  h().release({320, scene->herfLimit() - 4});
  h().step(2);

  // Flung, released while moving: the strip coasts; a press on a slot stops it at once (the
  // strip's own press callback runs before the frame step) and counts as a touch.
  const double y = scene->slotPoint(1).y + 90;
  h().press({200, y});
  h().step(2);
  for (const double x : {230.0, 270.0, 320.0}) {
    h().move({x, y});
    h().step();
  }
  h().release({320, y});
  h().step(2);
  ASSERT_NE(scene->strip()->loop_ovement_y(), 0);
  h().press({320, y - 90});
  h().step(2);
  EXPECT_EQ(scene->strip()->loop_ovement_y(), 0);
  EXPECT_EQ(scene->down_start, 1);
}

TEST_F(Gesture, ThePickLiftsThePartFortyUnitsAFrameToItsLiftHeight) {
  struct Case {
    int part;
    double lift;  // 0.8 x the picture's height, at least 120
    int steps;
  };
  // Part 5 is 112 high (120, three steps of 40, the first in the pick); part 1 is 242 high.
  for (const Case c : {Case{5, 120, 3}, Case{1, 193.6, 5}}) {
    SCOPED_TRACE(c.part);
    drive.bringIntoView(c.part);
    const rt::Point slot{std::round(scene->slotPoint(c.part).x), std::round(scene->slotPoint(c.part).y)};
    pressAt(slot);
    while (heldPart() == 0) h().step();
    EXPECT_NEAR(scene->liftHeight(), c.lift, 1e-9);
    // The pick's own frame has taken two steps: the pick's and the lift's.
    EXPECT_DOUBLE_EQ(scene->heldSprite()->y(), slot.y - 80);
    h().step(c.steps - 2);
    EXPECT_DOUBLE_EQ(scene->heldSprite()->y(), slot.y - 40 * c.steps);
    h().step(3);
    EXPECT_DOUBLE_EQ(scene->heldSprite()->y(), slot.y - 40 * c.steps);
    drive.at = slot;
    drive.lift();
  }
}

TEST_F(Gesture, AMissFliesBackInItsStepsAndATouchInItsLastFrameIsDropped) {
  // Part 3 let go in the empty sky: back to its slot, 40 % of the way left in each frame step.
  drive.pickByLongPress(3);
  drive.carryTo({40, 160});
  const CatchParts& sprite = *scene->heldSprite();
  const rt::Point slot = scene->slotPoint(3);
  double left = std::hypot(sprite.x() - slot.x, sprite.y() - slot.y);
  int expected = 0;
  while (std::trunc(left) > 0) {
    left *= 0.6;
    ++expected;
  }
  h().release(drive.at);
  h().step(2);  // the frame step that takes the release starts the flight
  ASSERT_TRUE(scene->flying());
  int steps = 0;
  while (scene->flying() && steps < 40) {
    // Delivered in the frame before the last one, the press reaches the last flight step.
    if (steps == expected - 2) h().press(scene->slotPoint(2));
    h().step();
    ++steps;
  }
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(scene->partOnStrip(3));
  h().step(12);
  EXPECT_EQ(scene->down_start, 0);
  EXPECT_EQ(heldPart(), 0);
}

// A strip whose slots of parts 3 and 7 lie 40 units apart.
TEST(GestureCandidate, TheLowestPartWithinFiftyUnitsIsTheCandidateEvenWhenAnotherIsNearer) {
  spine::AppFolder folder;
  std::string children;
  for (int p = 1; p <= 8; ++p) {
    const int x = p == 3 ? 300 : p == 7 ? 340 : 500 + 176 * p;
    children += std::string(p > 1 ? "," : "") + R"({"name": "parts_)" + std::to_string(p) + R"(", "x": )" +
                std::to_string(x) + R"(, "clip": {"children": [{"symbol": "parts_1_1_)" + std::to_string(p) +
                R"(", "x": -20, "y": -20, "scale": 0.2}]}})";
  }
  ASSERT_TRUE(rt::ArtLibrary::get().loadText(R"({"symbols": {"runner_1_1": {"type": "clip", "children": [)" + children +
                                                 "]}}}",
                                             "."));
  {
    life::Game game;
    game.toSelect();
    PuzzleDriver drive(game.harness, game.main());
    GameScene& scene = drive.open(1, 1);
    const rt::Point touch{scene.slotPoint(7).x - 10, scene.slotPoint(7).y};
    game.harness.press(touch);
    game.harness.step(2);
    EXPECT_EQ(scene.horyu_no, 3);
  }
  ASSERT_TRUE(rt::ArtLibrary::get().load(std::string(KP_SOURCE_DIR) + "/assets/stages/library.json"));
}

}  // namespace
