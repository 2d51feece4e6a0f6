// The game as its binary runs it headless: the application object as the document root, frames
// on the virtual clock, and a picture of the last frame, which shows the title.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/SceneController.h"
#include "runtime/display/BitmapData.h"
#include "runtime/render/FrameShot.h"
#include "runtime/headless/HeadlessRunner.h"
#include "screens/TitleScene.h"
#include "SpineFixture.h"

namespace {

using namespace spine;

TEST(GameRun, TheHeadlessRunShowsTheTitleAndWritesItsPicture) {
  AppFolder folder;
  rt::Harness harness;
  const auto png = folder.dir / "title.png";
  rt::HeadlessRunner::Settings settings;
  settings.frames = 30;
  settings.screenshotAtEnd = png.string();
  rt::HeadlessRunner runner(harness.stage(), settings);
  auto app = harness.start<Main>();
  EXPECT_EQ(runner.run(), 0);

  EXPECT_EQ(app->sceneController->getStartClass(), SceneClass::of<TitleScene>());
  std::ifstream in(png, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");

  const auto frame = rt::FrameShot::capture(harness.stage());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->getPixel(20, 20), 0xCBEBF6u) << "the title's sky, the cover gone";
  int ink = 0;
  for (int y = 120; y < 420; ++y) {
    for (int x = 80; x < 560; ++x) ink += frame->getPixel(x, y) == 0x3A3A4A;
  }
  EXPECT_GT(ink, 10000) << "the game's name landing, in letters edged with ink";
}

}  // namespace
