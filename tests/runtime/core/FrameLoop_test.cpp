#include "runtime/core/FrameLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Timer.h"
#include "runtime/core/Trace.h"

namespace rt {
namespace {

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { Runtime::reset(true); }
  void TearDown() override { Runtime::reset(false); }
  FrameLoop& loop() { return Runtime::get().loop(); }
};

TEST_F(FrameLoopTest, OneTickRunsItsWorkInAFixedOrder) {
  std::string order;
  EventDispatcher clip;
  loop().addStep(FramePhase::Render, [&] { order += "R"; });
  loop().addStep(FramePhase::Timeline, [&] { order += "T"; });
  loop().addStep(FramePhase::Input, [&] { order += "I"; });
  loop().addPoller([&] { order += "p"; });
  clip.addEventListener(events::EXIT_FRAME, [&](Event&) { order += "X"; });  // after every enterFrame
  clip.addEventListener(events::ENTER_FRAME, [&](Event&) { order += "E"; });
  setTimeout(1, [&] { order += "t"; });
  loop().stepFrame();  // the 1 ms timer is due before the first frame at 42 ms
  std::string work;  // the order of work, pollers aside (they run on every pump)
  for (char c : order) {
    if (c != 'p') work += c;
  }
  EXPECT_EQ(work, "tITEXR");
  EXPECT_NE(order.find("pI"), std::string::npos);  // pollers run right before the frame's input
}

TEST_F(FrameLoopTest, FramesAt24PerSecondFollowTheClock) {
  std::vector<std::int64_t> at;
  EventDispatcher d;
  d.addEventListener(events::ENTER_FRAME, [&](Event&) { at.push_back(getTimer()); });
  for (int i = 0; i < 24; ++i) loop().stepFrame();
  ASSERT_EQ(at.size(), 24u);
  EXPECT_EQ(at[0], 42);
  EXPECT_EQ(at[1], 84);
  EXPECT_EQ(at[2], 125);
  EXPECT_EQ(at[23], 1000);  // 24 frames in exactly one second, no drift
  EXPECT_EQ(loop().frameCount(), 24u);
}

TEST_F(FrameLoopTest, AtRateZeroNoFrameRunsButTimersAndPollersDo) {
  int frames = 0, polls = 0, fired = 0;
  EventDispatcher d;
  d.addEventListener(events::ENTER_FRAME, [&](Event&) { ++frames; });
  loop().addPoller([&] { ++polls; });
  loop().setFrameRate(0);
  setTimeout(500, [&] { ++fired; });
  loop().advanceBy(10000);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(fired, 1);
  EXPECT_GT(polls, 0);
  EXPECT_FALSE(loop().stepFrame());

  loop().setFrameRate(24);  // the next frame comes one period after the change
  const auto t0 = getTimer();
  loop().stepFrame();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(getTimer() - t0, 42);
}

// Suspended, what lies above the game still takes input and is drawn: paused ticks at the nominal
// 24 fps run the paused steps, and nothing of a frame.
TEST_F(FrameLoopTest, AtRateZeroPausedTicksRunOnlyThePausedSteps) {
  std::string order;
  EventDispatcher clip;
  clip.addEventListener(events::ENTER_FRAME, [&](Event&) { order += "E"; });
  loop().addStep(FramePhase::Input, [&] { order += "I"; });
  loop().addStep(FramePhase::Timeline, [&] { order += "T"; });
  loop().addPausedStep(FramePhase::Render, [&] { order += "r"; });
  loop().addPausedStep(FramePhase::Input, [&] { order += "i"; });
  loop().stepFrame();
  EXPECT_EQ(order, "ITE") << "paused steps do not run in frames";
  order.clear();
  const auto frames = loop().frameCount();
  loop().setFrameRate(0);
  const auto t0 = getTimer();
  EXPECT_FALSE(loop().stepFrame());
  EXPECT_EQ(order, "ir");
  EXPECT_EQ(getTimer() - t0, 42);
  order.clear();
  loop().advanceBy(1000 - 42);
  EXPECT_EQ(order.size(), 2u * 23) << "24 paused ticks in a second";
  EXPECT_EQ(loop().pausedTickCount(), 24u);
  EXPECT_EQ(loop().frameCount(), frames) << "the frame count stands still";
  loop().setFrameRate(24);
  order.clear();
  loop().stepFrame();
  EXPECT_EQ(order, "ITE");
}

// A pump that runs a frame does the frame's timers and pollers once, not once more before it: a
// network poller must not drive its transfers twice per frame.
TEST_F(FrameLoopTest, APumpThatRunsAFramePollsOnce) {
  int polls = 0, frames = 0, fired = 0;
  EventDispatcher d;
  d.addEventListener(events::ENTER_FRAME, [&](Event&) { ++frames; });
  loop().addPoller([&] { ++polls; });
  setTimeout(10, [&] { ++fired; });
  Runtime::get().virtualClock()->advanceTo(loop().nextFrameDueMs());
  loop().pump();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(polls, 1);

  loop().pump();  // no frame due: timers and pollers alone
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(polls, 2);
}

TEST_F(FrameLoopTest, TimersFireInDueOrderAndAtTheirOwnTimes) {
  std::vector<std::pair<int, std::int64_t>> fired;
  setTimeout(30, [&] { fired.push_back({3, getTimer()}); });
  setTimeout(10, [&] { fired.push_back({1, getTimer()}); });
  setTimeout(10, [&] { fired.push_back({2, getTimer()}); });  // same due time: order set
  const TimerId cancelled = setTimeout(20, [&] { fired.push_back({9, getTimer()}); });
  clearTimer(cancelled);
  const TimerId every = setInterval(15, [&] { fired.push_back({0, getTimer()}); });
  loop().advanceBy(46);
  clearTimer(every);
  const std::vector<std::pair<int, std::int64_t>> want = {{1, 10}, {2, 10}, {0, 15}, {3, 30}, {0, 30}, {0, 45}};
  EXPECT_EQ(fired, want);
}

TEST_F(FrameLoopTest, TimerObjectCountsAndCompletes) {
  Timer t(100, 3);
  std::string log;
  t.addEventListener(events::TIMER, [&](Event&) { log += std::to_string(t.currentCount()); });
  t.addEventListener(events::TIMER_COMPLETE, [&](Event&) { log += "!"; });
  t.start();
  loop().advanceBy(1000);
  EXPECT_EQ(log, "123!");
  EXPECT_FALSE(t.running());
  t.reset();
  EXPECT_EQ(t.currentCount(), 0);
}

TEST_F(FrameLoopTest, ATimerOfADestroyedOwnerNeverFires) {
  int fired = 0;
  {
    Tracked owner;
    setTimeout(5, [&] { ++fired; }, &owner);
  }
  loop().advanceBy(10);
  EXPECT_EQ(fired, 0);
}

TEST_F(FrameLoopTest, AThrowingHandlerIsLoggedAndTheLoopGoesOn) {
  TraceCapture trace;
  int frames = 0;
  EventDispatcher d;
  d.addEventListener(events::ENTER_FRAME, [&](Event&) { throw std::runtime_error("scene fault"); });
  d.addEventListener(events::ENTER_FRAME, [&](Event&) { ++frames; });
  loop().addStep(FramePhase::Timeline, [] { throw std::logic_error("timeline fault"); });
  setTimeout(1, [] { throw std::runtime_error("timer fault"); });
  loop().stepFrame();
  loop().stepFrame();
  EXPECT_EQ(frames, 2);
  EXPECT_TRUE(trace.contains("scene fault"));
  EXPECT_TRUE(trace.contains("timeline fault"));
  EXPECT_TRUE(trace.contains("timer fault"));
}

// The loading cover of a scene change, reduced to its frame arithmetic: a playhead that advances
// in the timeline phase, and a driver in the enterFrame phase that asks for the cover's frame 2 in
// the frame of the call. The cover must stand on 10 in the eighth frame after the call, and a
// 20-frame gate must pass in the twentieth, as the scene change's timing table has it.
TEST_F(FrameLoopTest, SceneChangeFrameArithmetic) {
  int cover = 1;
  bool playing = false;
  loop().addStep(FramePhase::Timeline, [&] {
    if (playing && cover < 18) ++cover;
  });
  int frameOfCall = -1, swapFrame = -1, gateFrame = -1, count = 0;
  int frame = 0;
  EventDispatcher driver;
  driver.addEventListener(events::ENTER_FRAME, [&](Event&) {
    ++frame;
    if (frame == 5) {  // a scene asks for the change from its frame handler
      frameOfCall = frame;
      cover = 2;  // gotoAndPlay(2) runs at once
      playing = true;
      return;
    }
    if (frameOfCall < 0) return;
    ++count;
    if (cover == 10 && swapFrame < 0) {
      swapFrame = frame;
      playing = false;  // held on 11 in the real cover
    }
    if (count == 20 && gateFrame < 0) gateFrame = frame;
  });
  for (int i = 0; i < 40; ++i) loop().stepFrame();
  EXPECT_EQ(swapFrame - frameOfCall, 8);
  EXPECT_EQ(gateFrame - frameOfCall, 20);
}

}  // namespace
}  // namespace rt
