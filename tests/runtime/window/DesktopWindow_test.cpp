// The desktop window under a private X server: it opens, shows the stage, takes a click where the
// fixture's button is, and closing it raises deactivate and then exiting before the run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/XvfbDisplay.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/window/DesktopRunner.h"

using namespace rt;

namespace {

// A fresh runtime and stage under a private X server; each test opens its window with open().
class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.available()) GTEST_SKIP() << "no window test: " << display_.why();
    Runtime::reset(false);
    Stage::reset();
    stage_ = &Stage::get();
    settings.run.frames = 24 * 20;  // a backstop: the tests close the window long before
  }

  DesktopRunner& open() {
    runner_ = std::make_unique<DesktopRunner>(*stage_, settings);
    std::string error;
    opened_ = runner_->open(error);
    EXPECT_TRUE(opened_) << error;
    return *runner_;
  }
  bool opened() const { return opened_; }

  kptest::XvfbDisplay display_;
  Stage* stage_ = nullptr;
  DesktopRunner::Settings settings;
  std::unique_ptr<DesktopRunner> runner_;
  bool opened_ = false;
};

// Whether a GL driver is mapped into this process (Mesa's, a vendor's, or the GL dispatch library).
bool glLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("_dri.so") != std::string::npos || line.find("libgallium") != std::string::npos ||
        line.find("libGLX") != std::string::npos || line.find("libGL.so") != std::string::npos ||
        line.find("libEGL") != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

TEST_F(DesktopWindow, ShowsTakesAClickAndClosesInOrder) {
  const std::string record =
      (std::filesystem::temp_directory_path() / ("kp_window_" + std::to_string(::getpid()) + ".txt")).string();
  settings.recordFile = record;
  DesktopRunner& runner = open();
  ASSERT_TRUE(opened());
  Stage& stage = *stage_;
  EXPECT_GT(stage.screenHeight(), 500) << "the window is sized to the monitor";
  EXPECT_NEAR(static_cast<double>(stage.screenWidth()) / stage.screenHeight(), 640.0 / 1120.0, 0.01)
      << "with the design area's shape";

  std::vector<std::string> seen;
  auto root = stage.createRoot<Sprite>();
  auto button = std::make_shared<Sprite>();
  button->graphics()->beginFill(0xFF7A6B);
  button->graphics()->drawRect(0, 0, 200, 160);
  button->setX(220);
  button->setY(480);
  button->addEventListener(events::CLICK, [&](Event&) { seen.push_back("click"); });
  root->addChild(button);
  for (auto type : {events::ACTIVATE, events::DEACTIVATE, events::EXITING}) {
    stage.addEventListener(type, [&seen, t = std::string(type)](Event&) { seen.push_back(t); });
  }

  SdlWindow& window = runner.window();
  window.setReadback(true);
  const Point centre = window.stageToPoint(stage, {320, 560});
  const Point outside = window.stageToPoint(stage, {100, 200});
  std::uint32_t shownButton = 0, shownOutside = 0;
  std::uint64_t clickedAt = 0, closedAt = 0;
  runner.setFrameHook([&](std::uint64_t frame) {
    if (frame == 3) {
      shownButton = window.shownPixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
      shownOutside = window.shownPixel(static_cast<int>(outside.x), static_cast<int>(outside.y));
      window.pushMouseMove(centre);
      window.pushMouseButton(centre, true);
    }
    if (frame == 5) window.pushMouseButton(centre, false);
    if (clickedAt == 0 && !seen.empty() && seen.back() == "click") {
      clickedAt = frame;
      window.pushClose();
      closedAt = frame;
    }
  });
  EXPECT_EQ(runner.run(), 0);

  EXPECT_EQ(shownButton & 0xFFFFFF, 0xFF7A6Bu) << "the window shows the button";
  EXPECT_FALSE(glLoaded()) << "frames go to the window's own pixels: no GL stack is loaded";
  EXPECT_EQ(shownOutside & 0xFFFFFF, 0x000000u) << "and the stage's black around it";
  ASSERT_GT(clickedAt, 0u) << "the click reached the button";
  EXPECT_LT(Runtime::get().loop().frameCount(), closedAt + 3) << "closing ends the run at once";
  // The close comes last: deactivate, then exiting, with nothing after.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[seen.size() - 2], "deactivate");
  EXPECT_EQ(seen.back(), "exiting");
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "click"), 1) << "one click is one press";

  // What the player did is on record, in design units, ready to replay headless.
  std::vector<ScriptedInput> played;
  std::optional<std::uint64_t> seed;
  ASSERT_TRUE(InputScript::load(record, played, &seed));
  EXPECT_TRUE(seed.has_value()) << "the record starts with the run's seed";
  std::filesystem::remove(record);
  auto find = [&](ScriptedInput::Kind k) {
    return std::find_if(played.begin(), played.end(), [k](const ScriptedInput& e) { return e.kind == k; });
  };
  auto down = find(ScriptedInput::Kind::PointerDown), up = find(ScriptedInput::Kind::PointerUp);
  ASSERT_NE(down, played.end());
  ASSERT_NE(up, played.end());
  EXPECT_NEAR(down->x, 320, 2);
  EXPECT_NEAR(down->y, 560, 2);
  EXPECT_LT(down->frame, up->frame);
  EXPECT_EQ(std::count_if(played.begin(), played.end(), [](const ScriptedInput& e) { return e.kind == ScriptedInput::Kind::Close; }), 1)
      << "the window's close and the quit that follows are one close";
}

// A still screen is neither drawn nor shown again; the first change is drawn on the next frame,
// and only that one frame. The same holds while the game is suspended and something is shown above
// it: the paused ticks draw what changed there and nothing else.
TEST_F(DesktopWindow, DrawsOnlyFramesThatChanged) {
  DesktopRunner& runner = open();
  ASSERT_TRUE(opened());
  Stage& stage = *stage_;

  auto root = stage.createRoot<Sprite>();
  auto box = std::make_shared<Shape>();
  box->graphics().beginFill(0x3FB8AF);
  box->graphics().drawRect(0, 0, 200, 160);
  box->setX(40);
  box->setY(480);
  root->addChild(box);

  SdlWindow& window = runner.window();
  window.setReadback(true);
  const Point moved = window.stageToPoint(stage, {420, 560});
  std::uint64_t drawnAt5 = 0, drawnAt15 = 0, drawnAt16 = 0, drawnAt20 = 0;
  std::uint32_t shownBefore = 0, shownAfter = 0;
  runner.setFrameHook([&](std::uint64_t frame) {
    if (frame == 5) {
      drawnAt5 = runner.framesDrawn();
      shownBefore = window.shownPixel(static_cast<int>(moved.x), static_cast<int>(moved.y));
    }
    if (frame == 15) {
      drawnAt15 = runner.framesDrawn();
      box->setX(380);
      box->setX(380);  // the same value again is no change
    }
    if (frame == 16) {
      drawnAt16 = runner.framesDrawn();
      shownAfter = window.shownPixel(static_cast<int>(moved.x), static_cast<int>(moved.y));
      box->setY(480);  // nor is a value it already has
    }
    if (frame == 20) {
      drawnAt20 = runner.framesDrawn();
      stage.setFrameRate(0);
    }
  });
  // Runs after the window's own paused step, as the frame hook runs after its frame.
  auto overlay = std::make_shared<Shape>();
  overlay->graphics().beginFill(0xF2C14E);
  overlay->graphics().drawRect(0, 0, 200, 160);
  overlay->setY(200);
  std::uint64_t ticks = 0, drawnAtTick1 = 0, drawnAtTick10 = 0, drawnAtTick11 = 0, drawnAtTick15 = 0;
  std::uint32_t shownOverlay = 0;
  const Point overlayAt = window.stageToPoint(stage, {420, 260});
  const StepId pausedHook = Runtime::get().loop().addPausedStep(FramePhase::Render, [&] {
    ++ticks;
    if (ticks == 1) {
      drawnAtTick1 = runner.framesDrawn();
      stage.addChild(overlay);  // above the game's root
    }
    if (ticks == 10) {
      drawnAtTick10 = runner.framesDrawn();
      overlay->setX(380);
    }
    if (ticks == 11) {
      drawnAtTick11 = runner.framesDrawn();
      shownOverlay = window.shownPixel(static_cast<int>(overlayAt.x), static_cast<int>(overlayAt.y));
    }
    if (ticks == 15) {
      drawnAtTick15 = runner.framesDrawn();
      window.pushClose();
    }
  });
  EXPECT_EQ(runner.run(), 0);
  Runtime::get().loop().remove(pausedHook);

  EXPECT_GE(drawnAt5, 1u) << "the first frame is drawn";
  EXPECT_EQ(drawnAt15, drawnAt5) << "no frame of a still screen is drawn";
  EXPECT_EQ(drawnAt16, drawnAt15 + 1) << "a change is drawn on the next frame";
  EXPECT_EQ(drawnAt20, drawnAt16) << "and then the screen is still again";
  EXPECT_EQ(shownBefore & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(shownAfter & 0xFFFFFF, 0x3FB8AFu) << "the window shows the moved box";

  EXPECT_EQ(drawnAtTick1, drawnAt20) << "a suspended game with nothing above it is not drawn";
  EXPECT_EQ(drawnAtTick10, drawnAtTick1 + 1) << "what is shown above it is drawn once";
  EXPECT_EQ(drawnAtTick11, drawnAtTick10 + 1) << "and again when it changes";
  EXPECT_EQ(drawnAtTick15, drawnAtTick11) << "and not while it stands still";
  EXPECT_EQ(shownOverlay & 0xFFFFFF, 0xF2C14Eu) << "the window shows the moved overlay";
}
