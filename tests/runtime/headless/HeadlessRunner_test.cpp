// Headless runs replay a script frame for frame: input reaches the stage on the frame the script
// names, focus changes raise the lifecycle notices, closing ends the run, and the chosen frames
// are written as pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "runtime/core/Runtime.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TouchEvent.h"
#include "runtime/render/PngCodec.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace rt;

namespace {

struct Fixture {
  std::vector<std::string> log;
  std::shared_ptr<Sprite> button;

  Fixture() {
    Runtime::reset(true);
    Stage::reset();
    Stage& stage = Stage::get();
    stage.setTouchPointInput(true);
    auto root = stage.createRoot<Sprite>();
    button = std::make_shared<Sprite>();
    button->graphics()->beginFill(0x4CB05A);
    button->graphics()->drawRect(0, 0, 100, 100);
    button->setX(100);
    button->setY(100);
    root->addChild(button);
    auto stamp = [this](const std::string& what) {
      log.push_back(std::to_string(Runtime::get().loop().frameCount() + 1) + " " + what);
    };
    button->addEventListener(events::CLICK, [stamp](Event&) { stamp("click"); });
    button->addEventListener(events::TOUCH_BEGIN, [stamp](Event&) { stamp("touchBegin"); });
    for (auto type : {events::ACTIVATE, events::DEACTIVATE, events::EXITING}) {
      stage.addEventListener(type, [this, t = std::string(type)](Event&) { log.push_back(t); });
    }
  }
};

std::vector<ScriptedInput> script(const std::string& text) {
  std::istringstream in(text);
  return InputScript::parse(in);
}

}  // namespace

TEST(HeadlessRunner, ReplaysAScriptFrameForFrame) {
  Fixture f;
  HeadlessRunner::Settings s;
  s.script = script(
      "3 pointer down 150 150\n"
      "4 pointer up 150 150\n"
      "6 touch down 1 120 120\n"
      "7 touch up 1 120 120\n"
      "8 focus lost\n"
      "9 focus gained\n"
      "12 pointer down 10 10\n");
  HeadlessRunner runner(Stage::get(), s);
  EXPECT_EQ(runner.run(), 0);
  // Input queued before frame N is delivered in frame N's input phase. The mouse is touch point 0
  // as well as the pointer; a lone finger is the primary touch, which clicks as on a phone.
  std::vector<std::string> want = {"3 touchBegin", "4 click",    "6 touchBegin", "7 click",
                                   "deactivate",   "activate",   "deactivate",   "exiting"};
  EXPECT_EQ(f.log, want);
  EXPECT_EQ(Runtime::get().loop().frameCount(), 12u) << "without --frames the run goes to the script's end";
}

TEST(HeadlessRunner, CloseEndsTheRunAndFramesAreSaved) {
  Fixture f;
  auto dir = std::filesystem::temp_directory_path() / ("kp_headless_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  HeadlessRunner::Settings s;
  s.frames = 100;
  s.screenshotsAt = {{2, (dir / "two.png").string()}};
  s.screenshotAtEnd = (dir / "last.png").string();
  s.script = script("5 close\n");
  HeadlessRunner runner(Stage::get(), s);
  EXPECT_EQ(runner.run(), 0);
  EXPECT_EQ(Runtime::get().loop().frameCount(), 4u) << "closing before frame 5 stops the run";
  EXPECT_EQ(f.log, (std::vector<std::string>{"deactivate", "exiting"}));
  auto two = PngCodec::load((dir / "two.png").string());
  ASSERT_TRUE(two);
  EXPECT_EQ(two->width(), 640);
  EXPECT_EQ(two->height(), 1120);
  EXPECT_EQ(two->getPixel32(150, 150), 0xFF4CB05Au);
  EXPECT_EQ(two->getPixel32(50, 50), 0xFF000000u);
  EXPECT_TRUE(std::filesystem::exists(dir / "last.png"));
  std::filesystem::remove_all(dir);
}

TEST(HeadlessRunner, ASuspendedAppStillGetsItsResume) {
  Fixture f;
  // The app stops its frames while away, as the game does on deactivate.
  Stage::get().addEventListener(events::DEACTIVATE, [](Event&) { Runtime::get().loop().setFrameRate(0); });
  Stage::get().addEventListener(events::ACTIVATE, [](Event&) { Runtime::get().loop().setFrameRate(24); });
  HeadlessRunner::Settings s;
  s.frames = 6;
  s.script = script("3 focus lost\n3 focus gained\n");
  HeadlessRunner runner(Stage::get(), s);
  runner.run();
  EXPECT_EQ(Runtime::get().loop().frameCount(), 6u);
}

TEST(HeadlessRunner, AnAppThatNeverResumesStopsTheRunAsFailed) {
  Fixture f;
  Stage::get().addEventListener(events::DEACTIVATE, [](Event&) { Runtime::get().loop().setFrameRate(0); });
  HeadlessRunner::Settings s;
  s.frames = 6;
  s.script = script("3 focus lost\n");
  HeadlessRunner runner(Stage::get(), s);
  EXPECT_EQ(runner.run(), 1) << "the frames asked for were not run";
  EXPECT_EQ(Runtime::get().loop().frameCount(), 2u);
}

// A suspended app with something shown above it (a simulated video): the lines of the frame that
// comes next reach the overlay, and a screenshot line writes the stage as it stands.
TEST(HeadlessRunner, WhileSuspendedTheNextFramesLinesReachTheOverlayAndScreenshotsAreWritten) {
  Fixture f;
  Stage& stage = Stage::get();
  auto overlay = std::make_shared<Sprite>();
  overlay->graphics()->beginFill(0xDDDDDD);
  overlay->graphics()->drawRect(0, 0, 640, 1120);
  auto closeButton = std::make_shared<Sprite>();
  closeButton->graphics()->beginFill(0x555555);
  closeButton->graphics()->drawRect(270, 610, 100, 50);
  overlay->addChild(closeButton);
  // The overlay goes up in frame 1 and the game stops; its button ends the pause.
  int pressed = 0;
  closeButton->addEventListener(events::MOUSE_DOWN, [&](Event&) {
    ++pressed;
    stage.removeChild(overlay.get());
    Runtime::get().loop().setFrameRate(24);
  });
  Runtime::get().loop().addStep(FramePhase::Render, [&] {
    if (Runtime::get().loop().frameCount() == 0) {
      stage.addChild(overlay);
      Runtime::get().loop().setFrameRate(0);
    }
  });
  const auto dir = std::filesystem::temp_directory_path() / ("kp-paused-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  HeadlessRunner::Settings s;
  s.frames = 4;
  s.script = script("2 screenshot " + (dir / "paused.png").string() + "\n" +
                    "2 pointer down 150 150\n"  // the game's button beneath: nothing
                    "2 pointer up 150 150\n"
                    "2 pointer down 320 635\n"
                    "2 pointer up 320 635\n"
                    "4 screenshot " + (dir / "running.png").string() + "\n");
  HeadlessRunner runner(stage, s);
  EXPECT_EQ(runner.run(), 0);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(f.log, (std::vector<std::string>{"deactivate", "exiting"})) << "the game's button heard nothing";
  EXPECT_EQ(Runtime::get().loop().frameCount(), 4u);
  auto paused = PngCodec::load((dir / "paused.png").string());
  auto running = PngCodec::load((dir / "running.png").string());
  ASSERT_TRUE(paused && running);
  EXPECT_EQ(paused->getPixel(10, 10), 0xDDDDDDu) << "the overlay, as it stood while paused";
  EXPECT_NE(running->getPixel(10, 10), 0xDDDDDDu);
  std::filesystem::remove_all(dir);
}
