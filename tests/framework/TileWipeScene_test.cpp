// End to end: the game starts headless on an empty app-storage folder, and a placeholder scene
// under the real scene controller arrives with the tile wipe's fall-in and leaves with its
// drop-away, stepping the wipe from its own frame handler as the game's scenes do. Pictures of the
// scene's layer (the scene and its wipe; the loading cover above it is the controller's) at the
// start, middle and end of each run are compared with the references, and the next scene is asked
// for only in the frame in which the drop-away has ended.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/IdleScene.h"
#include "support/PopupReference.h"
#include "framework/BitmapDataMaster.h"
#include "framework/FadePop.h"
#include "framework/GameArt.h"
#include "framework/IFScene.h"
#include "framework/Main.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "runtime/core/Event.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/Directories.h"
#include "runtime/render/Renderer.h"
#include "runtime/testing/TempDir.h"

namespace {

// A scene of a sky, a sea, an island and a name: enough shape for the tiles to be seen.
class WipeScene : public rt::MovieClip, public IFScene {
 public:
  WipeScene() {
    live = std::make_shared<rt::Sprite>();
    auto back = std::make_shared<rt::Shape>();
    auto& g = back->graphics();
    g.beginFill(0xBFE9FF);
    g.drawRect(-120, -100, 880, 1320);
    g.beginFill(0x2EA8D8);
    g.drawRect(-120, 700, 880, 520);
    g.beginFill(0xF6E3B4);
    g.lineStyle(4, 0x3A3A4A);
    g.drawEllipse(120, 640, 400, 160);
    g.lineStyle();
    g.beginFill(0xFFC93C);
    g.lineStyle(4, 0x3A3A4A);
    g.drawCircle(500, 200, 70);
    g.beginFill(0x4CB05A);
    g.drawRoundRect(260, 480, 120, 200, 60, 60);
    g.endFill();
    live->addChild(back);
    auto name = std::make_shared<rt::TextField>();
    rt::TextFormat f;
    f.font = "M PLUS 2";
    f.size = 56;
    f.bold = true;
    f.color = 0xFFFFFF;
    f.outlineWidth = 4;
    f.outlineColor = 0x3A3A4A;
    f.align = rt::TextAlign::Center;
    name->setFormat(f);
    name->setText("しま");
    name->setWidth(640);
    name->setHeight(90);
    name->setY(880);
    live->addChild(name);
    addChild(live);
  }

  // Arrival: the wipe, then the snapshot (the wipe is hidden by _init, so it stays out of it).
  void _start() override {
    Main* main = Main::getInstance();
    wipe = std::make_shared<FadePop>();
    wipe->setX(-120);
    wipe->setY(-100);
    addChild(wipe);
    wipe->_init(0);
    snapshot(*main);
    wipe->_open();
    // As the stage-select screen does: the live content waits under the falling tiles.
    live->setVisible(false);
    loop = addEventListener(rt::events::ENTER_FRAME, [this](rt::Event& e) { play_loop(e); }, 0, this);
  }

  // Departure towards `next`.
  void leave(const SceneClass* next) {
    nextScene = next;
    wipe->_init(1);
    snapshot(*Main::getInstance());
    wipe->_open();
    raiseToTop(wipe.get());
    live->setVisible(false);
  }

  void play_loop(rt::Event&) override {
    if (wipe->_is_stat() == 1) {
      wipe->_loop();
      ++wipeFrames;
      if (wipe->_is_stat() == 0 && wipe->_is_mode() == 0) live->setVisible(true);
      return;
    }
    if (wipe->_is_mode() == 1) {
      wipe->_end();
      askedAtWipeFrame = wipeFrames;
      Main::getInstance()->sceneController->toScene(nextScene);
    }
  }
  void _remove() override {
    if (loop != 0) removeEventListener(loop);
    loop = 0;
  }
  void _delete() override {
    if (wipe) {
      wipe->_remove();
      removeChild(wipe.get());
    }
    wipe.reset();
  }
  void _taiki() override {}
  void _fukki() override {}
  void _chudan() override {}
  void _active() override {}

  // The scene's layer as it is shown.
  std::unique_ptr<rt::BitmapData> picture() const {
    auto frame = std::make_unique<rt::BitmapData>(640, 1120, false, 0xFF000000);
    rt::Renderer::get().draw(*frame, *this);
    return frame;
  }

  std::shared_ptr<FadePop> wipe;
  std::shared_ptr<rt::Sprite> live;
  const SceneClass* nextScene = nullptr;
  int wipeFrames = 0;  // _loop calls so far
  int askedAtWipeFrame = -1;
  rt::ListenerId loop = 0;

 private:
  void snapshot(Main& main) {
    const rt::Rectangle clip{0, 0, 880, 1320};
    rt::Renderer::get().draw(*main.bitmapDataMaster->fade_sorce(), *this, rt::Matrix::translation(120, 100), nullptr,
                             &clip, true);
  }
};

// Where the wipe scene goes.
class AfterWipeScene : public kptest::IdleScene<> {
 public:
  void _start() override { started = true; }
  bool started = false;
};

class TileWipeSceneTest : public ::testing::Test {
 protected:
  TileWipeSceneTest() {
    rt::Directories::setAppStorage(storage.path());
    rt::Renderer::get();
    GameArt::loadAll();
    app = harness.start<Main>();
  }
  ~TileWipeSceneTest() override {
    app.reset();
    rt::Directories::resetToDefaults();
  }

  SceneController& controller() { return *app->sceneController; }
  // Steps until the class has started (the loading cover lifting); answers whether it did.
  bool startedScene(const SceneClass* c) {
    return harness.stepUntil([&] { return controller().getStartClass() == c; }, 600);
  }
  // Steps until the scene's wipe has made `frames` runs' worth of _loop calls.
  void stepToWipeFrame(WipeScene& scene, int frames) {
    ASSERT_TRUE(harness.stepUntil([&] { return scene.wipeFrames >= frames; }, 200)) << frames;
    ASSERT_EQ(scene.wipeFrames, frames);
  }

  rt::testkit::TempDir storage;
  rt::Harness harness;
  std::shared_ptr<Main> app;
};

TEST_F(TileWipeSceneTest, ASceneArrivesWithTheFallInAndLeavesWithTheDropAway) {
  ASSERT_TRUE(app->sceneController);
  controller().registScence(SceneClass::of<WipeScene>());
  controller().registScence(SceneClass::of<AfterWipeScene>());
  ASSERT_TRUE(startedScene(app->titleSceneClass));
  controller().toScene(SceneClass::of<WipeScene>());
  ASSERT_TRUE(startedScene(SceneClass::of<WipeScene>()));
  auto* scene = dynamic_cast<WipeScene*>(controller().getStartScene());
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->wipe->_is_stat(), 1) << "the fall-in starts with the scene";

  // Arrival: the tiles fall in from the bottom row up, under the cover clip's banner.
  stepToWipeFrame(*scene, 1);
  EXPECT_TRUE(popuptest::matchesReference(*scene->picture(), "wipe_fall_in_start"));
  stepToWipeFrame(*scene, 28);
  EXPECT_TRUE(popuptest::matchesReference(*scene->picture(), "wipe_fall_in_middle"));
  stepToWipeFrame(*scene, 56);
  EXPECT_EQ(scene->wipe->_is_stat(), 0);
  EXPECT_FALSE(scene->wipe->visible());
  EXPECT_TRUE(popuptest::matchesReference(*scene->picture(), "wipe_fall_in_end"));
  harness.step(5);
  EXPECT_EQ(scene->askedAtWipeFrame, -1) << "an arrival asks for nothing";
  EXPECT_FALSE(controller().isChanging());

  // Departure: the tiles drop away, replaying the arrival's steps.
  scene->leave(SceneClass::of<AfterWipeScene>());
  stepToWipeFrame(*scene, 57);
  EXPECT_TRUE(popuptest::matchesReference(*scene->picture(), "wipe_drop_away_start"));
  stepToWipeFrame(*scene, 84);
  EXPECT_TRUE(popuptest::matchesReference(*scene->picture(), "wipe_drop_away_middle"));
  stepToWipeFrame(*scene, 111);
  EXPECT_FALSE(controller().isChanging()) << "the last frame of the drop-away still shows the scene";
  EXPECT_EQ(scene->wipe->_is_stat(), 1);
  stepToWipeFrame(*scene, 112);
  EXPECT_EQ(scene->wipe->_is_stat(), 0);
  EXPECT_EQ(scene->askedAtWipeFrame, -1);
  EXPECT_FALSE(controller().isChanging()) << "the next scene is asked for in the frame after";
  EXPECT_TRUE(popuptest::matchesReference(*scene->picture(), "wipe_drop_away_end"));

  harness.step();
  EXPECT_EQ(scene->askedAtWipeFrame, 112);
  EXPECT_EQ(scene->wipe->_is_mode(), 0);
  EXPECT_TRUE(controller().isChanging());
  ASSERT_TRUE(startedScene(SceneClass::of<AfterWipeScene>()));
}

}  // namespace
