// A simulated rewarded video over the whole game on the desktop: shown through the bridge while
// the game is paused, pressed while no frame runs, and what the game hears of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adverts/MaxExtension.h"
#include "adverts/MaxStub.h"
#include "adverts/MaxStubVideoAdView.h"
#include "framework/LifecycleFixture.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Sprite.h"

namespace {

TEST(SimulatedVideo, TheVideoTakesPressesWhileTheGameStandsStill) {
  life::Game game;
  game.toSelect();
  std::vector<std::string> heard;
  // A button of the game's own, under where the video will lie.
  auto button = std::make_shared<rt::Sprite>();
  button->graphics()->beginFill(0x4CB05A);
  button->graphics()->drawRect(100, 800, 440, 120);
  game.app->addChild(button);
  button->addEventListener(rt::events::MOUSE_DOWN, [&](rt::Event&) { heard.push_back("game button"); });
  game.harness.stage().addEventListener(rt::events::MOUSE_DOWN, [&](rt::Event&) { heard.push_back("stage"); });
  game.harness.stage().addEventListener(rt::events::ACTIVATE, [&](rt::Event&) { heard.push_back("activate"); });

  MaxExtension bridge(game.harness.stage());
  ASSERT_TRUE(bridge.isUseStub());
  for (auto name : {MaxEvent::DID_HIDE, MaxEvent::DID_REWARD_USER, MaxEvent::DID_FAIL_TO_DISPLAY}) {
    bridge.addEventListener(name, [&](rt::Event& e) {
      heard.push_back(e.type() + " " + static_cast<MaxEvent&>(e).adUnitID());
    });
  }
  bridge.initialize();
  bridge.initRewardedAd("RV1");

  game.shori().deactivate();  // the app-initiated pause, as the coordinator opens it
  ASSERT_TRUE(bridge.showRewardedAd());
  MaxStubVideoAdView* view = bridge.stub()->videoView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parent(), game.harness.stage().getChildByName(MaxStub::AD_LAYER_NAME));
  EXPECT_EQ(view->title(), "ダミー動画リワード (VideoAd)");
  EXPECT_EQ(view->adUnitIdText(), "AdUnitId: RV1");
  EXPECT_EQ(game.frameRate(), 0);
  EXPECT_EQ(game.store()->activation(), 2) << "the file store heard the deactivate";
  const auto frames = game.harness.frames();

  game.harness.tap({320, 860});
  EXPECT_TRUE(heard.empty()) << "the game's button beneath reaches nothing";
  game.harness.tap({185, 635});
  EXPECT_EQ(heard, (std::vector<std::string>{"activate", "didHide RV1", "didRewardUser RV1"}));
  EXPECT_EQ(game.frameRate(), 0) << "the game stays paused until the coordinator resumes it";
  game.harness.step(12);
  EXPECT_EQ(game.harness.frames(), frames) << "no frame ran";

  game.shori().activate();
  game.harness.step(3);
  EXPECT_GT(game.harness.frames(), frames);
  heard.clear();
  game.harness.tap({320, 860});
  EXPECT_EQ(heard, (std::vector<std::string>{"game button", "stage"})) << "running again, the game takes its input";
}

}  // namespace
