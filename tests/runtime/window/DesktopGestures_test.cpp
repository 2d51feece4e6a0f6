// The desktop stand-ins for touch: the mouse is the pointer, Ctrl+drag adds a
// mirrored finger, the wheel plays a short pinch, real fingers are touch points of their own.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/window/DesktopGestures.h"

using rt::DesktopGestures;
using rt::ScriptedInput;
using Kind = ScriptedInput::Kind;

namespace {
// Reduces events to their kinds, so that a test can compare number and order in one expectation
// and check positions and ids apart.
std::vector<Kind> kinds(const std::vector<ScriptedInput>& es) {
  std::vector<Kind> out;
  for (const auto& e : es) out.push_back(e.kind);
  return out;
}
}  // namespace

TEST(DesktopGestures, AClickIsOnePress) {
  DesktopGestures g;
  // The third argument is the Ctrl state and the last the frame number, which the event must
  // carry.
  auto down = g.mouseDown(10, 20, false, 3);
  EXPECT_EQ(kinds(down), (std::vector<Kind>{Kind::PointerDown}));
  EXPECT_EQ(down[0].frame, 3u);
  EXPECT_TRUE(g.mouseDown(10, 20, false, 3).empty()) << "a second press while pressed is ignored";
  EXPECT_EQ(kinds(g.mouseMove(11, 21, 4)), (std::vector<Kind>{Kind::PointerMove}));
  EXPECT_EQ(kinds(g.mouseUp(11, 21, 5)), (std::vector<Kind>{Kind::PointerUp}));
  // The press ended with the release before, so another release has nothing to lift.
  EXPECT_TRUE(g.mouseUp(12, 22, 6).empty());
}

TEST(DesktopGestures, CtrlDragAddsAMirroredFingerOnceItMoves) {
  DesktopGestures g;
  // Ctrl is given with the press only; mouseMove takes no such flag, so the press decides whether
  // the whole drag is mirrored.
  g.mouseDown(100, 100, true, 1);
  auto tiny = g.mouseMove(101, 100, 2);
  EXPECT_EQ(tiny.size(), 1u) << "no second finger on top of the first";
  auto move = g.mouseMove(130, 80, 3);
  ASSERT_EQ(move.size(), 2u);
  EXPECT_EQ(move[1].kind, Kind::TouchDown);
  EXPECT_EQ(move[1].id, 1);
  // The mirror point is the press at (100, 100): 2 * 100 - 130 = 70 across and 2 * 100 - 80 = 120
  // down. At x = 140 the mirror is at 60.
  EXPECT_DOUBLE_EQ(move[1].x, 70);
  EXPECT_DOUBLE_EQ(move[1].y, 120);
  auto more = g.mouseMove(140, 100, 4);
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(more[1].kind, Kind::TouchMove);
  EXPECT_DOUBLE_EQ(more[1].x, 60);
  auto up = g.mouseUp(140, 100, 5);
  // The made-up finger lifts before the pointer does.
  EXPECT_EQ(kinds(up), (std::vector<Kind>{Kind::TouchUp, Kind::PointerUp}));
  EXPECT_EQ(up[0].id, 1);
  EXPECT_TRUE(move[1].madeUp && more[1].madeUp && up[0].madeUp) << "the mirror is a made-up finger";
  EXPECT_FALSE(move[0].madeUp || up[1].madeUp) << "the mouse is not";
  // The mirrored finger's id is free again.
  auto finger = g.fingerDown(77, 5, 5, 6);
  EXPECT_EQ(finger[0].id, 1);
}

TEST(DesktopGestures, WheelPlaysAShortPinchAboutTheCursor) {
  DesktopGestures g;
  auto start = g.wheel(300, 400, 1, 10);
  ASSERT_EQ(kinds(start), (std::vector<Kind>{Kind::TouchDown, Kind::TouchDown}));
  EXPECT_NE(start[0].id, 0);
  EXPECT_NE(start[0].id, start[1].id);
  double spread = start[1].x - start[0].x;
  EXPECT_DOUBLE_EQ((start[0].x + start[1].x) / 2, 300);
  int moves = 0;
  std::uint64_t f = 11;
  // One call per frame, as in a run. The loop ends on the frame that lifts both fingers; the limit
  // of 100 moves keeps a pinch that never ends from hanging the test.
  for (;; ++f) {
    auto step = g.frame(f);
    ASSERT_EQ(step.size(), 2u);
    EXPECT_DOUBLE_EQ((step[0].x + step[1].x) / 2, 300) << "the pinch stays about the cursor";
    EXPECT_TRUE(step[0].madeUp && step[1].madeUp);
    if (step[0].kind == Kind::TouchUp) break;
    EXPECT_GT(step[1].x - step[0].x, spread) << "a notch away zooms in: fingers spread";
    spread = step[1].x - step[0].x;
    ++moves;
    ASSERT_LT(moves, 100);
  }
  EXPECT_EQ(moves, DesktopGestures::kPinchStepsPerNotch);
  // f is still the frame of the lift, since the break skips the increment, so f + 1 is the first
  // frame after the pinch.
  EXPECT_TRUE(g.frame(f + 1).empty()) << "the pinch is over";

  g.wheel(300, 400, -1, 50);
  auto in = g.frame(51);
  // Twice kPinchStartHalf is the distance the fingers start at, half on each side of the cursor,
  // so the first step must already be below it.
  EXPECT_LT(in[1].x - in[0].x, 2 * DesktopGestures::kPinchStartHalf) << "a notch back pinches in";
}

TEST(DesktopGestures, FingersAreTouchPointsOfTheirOwn) {
  DesktopGestures g;
  // The large numbers stand for the system's finger ids; the events carry small ids counted from
  // 1.
  auto a = g.fingerDown(1001, 1, 1, 1);
  auto b = g.fingerDown(1002, 2, 2, 1);
  EXPECT_EQ(a[0].id, 1);
  EXPECT_EQ(b[0].id, 2);
  EXPECT_FALSE(a[0].madeUp) << "a touch screen's fingers are real";
  EXPECT_EQ(g.fingerMove(1002, 3, 3, 2)[0].id, 2);
  EXPECT_TRUE(g.fingerMove(999, 3, 3, 2).empty()) << "a finger never seen going down is ignored";
  g.fingerUp(1001, 1, 1, 3);
  // Id 2 is still held by finger 1002, so the new finger gets 1 and not 3.
  EXPECT_EQ(g.fingerDown(1003, 0, 0, 4)[0].id, 1) << "the lowest free id is reused";
  EXPECT_EQ(kinds(g.mouseDown(5, 5, false, 4)), (std::vector<Kind>{Kind::PointerDown}));
}

TEST(DesktopGestures, ReleaseAllLetsEverythingGo) {
  DesktopGestures g;
  g.fingerDown(1, 10, 10, 1);
  g.fingerMove(1, 15, 12, 2);
  g.mouseDown(50, 50, false, 2);
  // One finger and the mouse are down, hence two events. The finger goes up at (15, 12), its last
  // move, and not at (10, 10) where it came down. Nothing stays pressed, so a second call returns
  // nothing.
  auto out = g.releaseAll(3);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::TouchUp);
  EXPECT_DOUBLE_EQ(out[0].x, 15) << "a finger lifts where it was last";
  EXPECT_FALSE(g.mousePressed());
  EXPECT_TRUE(g.releaseAll(4).empty());
}
