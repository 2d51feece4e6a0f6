// A gallery visit through the real start-up: the game boots headless on a fixture save (some
// stages cleared, some unlocked, the rest locked, two new gallery items), goes to the gallery and
// is played with scripted touches on the virtual clock, as a player would: the arrival, the
// opening, pans, a fling, a pinch, taps on finished and unfinished objects, and the way back.
// KP_GALLERY_SHOTS=DIR writes the reference pictures of the visit into DIR (KP_GALLERY_ALL=1: with
// every stage cleared).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/BitmapDataMaster.h"
#include "framework/GameArt.h"
#include "framework/Main.h"
#include "framework/MySound.h"
#include "framework/MySoundManager.h"
#include "framework/Pro.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/SoundMaster.h"
#include "runtime/core/Runtime.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/Directories.h"
#include "runtime/testing/TempDir.h"
#include "runtime/launch/AppLifecycle.h"
#include "runtime/window/DesktopGestures.h"
#include "runtime/launch/InputFeed.h"
#include "runtime/launch/LaunchOptions.h"
#include "savedata/MyFileObject.h"
#include "savedata/Tables.h"
#include "screens/HirakuHako.h"
#include "screens/SelectScene.h"
#include "screens/ViewScene.h"
#include "support/CountingDecoder.h"
#include "support/ReadmeRows.h"

namespace {

// Stage states of the fixture save: cleared, unlocked (new, opened, begun), locked otherwise.
const std::vector<std::pair<std::string, int>> kStates = {
    {"1_1", 3}, {"1_2", 3}, {"1_3", 0}, {"2_5", 3}, {"3_1", 2}, {"3_5", 3}, {"4_1", 3}, {"4_2", 1},
    {"5_1", 3}, {"5_3", 3}, {"6_2", 3}, {"6_4", 3},
};

class Gallery : public ::testing::Test {
 public:
  Gallery() {
    rt::Directories::setAppStorage(storage.path());
    rt::LaunchOptions::setCurrent(rt::LaunchOptions{});
    MyFileObject::test_NewRun();
    static const bool art = GameArt::loadAll() > 0;
    EXPECT_TRUE(art);
    app = harness.start<Main>();
    // The title is up once the tables have had their frames to load.
    EXPECT_TRUE(harness.stepUntil([&] { return controller().getStartClass() == app->titleSceneClass; }, 600));
    harness.step(24);
    const rt::Value clear = app->so->data->get("clear_data");
    for (const auto& [key, state] : kStates) clear[key[0] - '0'].set(static_cast<std::size_t>(key[2] - '0'), state);
    if (std::getenv("KP_GALLERY_ALL")) {  // reference pictures of a finished island
      for (int w = 1; w <= 6; ++w) {
        for (std::size_t st = 1; st <= 5; ++st) clear[w].set(st, 3);
      }
    }
    app->so->data->set("view_new", 2);
    const char* dir = std::getenv("KP_GALLERY_SHOTS");
    if (dir) shots = dir;
  }
  ~Gallery() override {
    app.reset();
    MyFileObject::test_NewRun();
    rt::LaunchOptions::setCurrent(rt::LaunchOptions{});
    rt::Directories::resetToDefaults();
  }

  SceneController& controller() { return *app->sceneController; }
  ViewScene* scene() { return dynamic_cast<ViewScene*>(controller().getStartScene()); }
  rt::MovieClip& zoom() { return *scene()->zoom(); }
  double scale() { return zoom().scaleX(); }
  int animFrame() { return scene()->anim()->currentFrame(); }
  HirakuHako& item(int no) { return *scene()->item(no); }
  // The centre of an item's picture on the screen.
  rt::Point on(int no) {
    const rt::Rectangle r = item(no).getBounds(&rt::Stage::get());
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  double lastPlayed(const std::string& se) { return app->soundMaster->sm->findSE(se)->lastPlayTime(); }
  void shot(const std::string& name) {
    if (!shots.empty()) harness.saveFrame(shots + "/" + name + ".png");
  }

  // Into the gallery, to the frame in which its controller starts (the diorama has opened).
  void arrive() {
    controller().toScene(SceneClass::of<ViewScene>());
    ASSERT_TRUE(harness.stepUntil([&] { return scene() != nullptr; }, 300));
    ASSERT_TRUE(harness.stepUntil([&] { return scene()->controller()->running(); }, 300));
  }
  rt::Point backButton() { return rt::Harness::centreOf(*scene()->getChildByName("back_btn")); }
  // The frames a tap-to-zoom moves the diorama, and whether the item's clip started in the frame
  // after, in which the move ends.
  struct Zoom {
    int frames = 0;
    bool clipAtEnd = false;
  };
  Zoom quickTap(int no) {
    tapAt(on(no));
    Zoom z;
    if (!harness.stepUntil([&] { return scene()->assisting(); }, 3)) return z;
    while (scene()->assisting() && z.frames < 20) {
      EXPECT_FALSE(item(no)._is_anim()) << "the clip waits for the move to end";
      harness.step();
      ++z.frames;
    }
    z.clipAtEnd = item(no)._is_anim();
    --z.frames;
    return z;
  }
  void tapAt(rt::Point p) {
    harness.press(p);
    harness.step();
    harness.release(p);
  }

  rt::testkit::TempDir storage;
  rt::Harness harness;
  std::shared_ptr<Main> app;
  std::string shots;
};

TEST_F(Gallery, ArrivesWithTheFallInTheMoveOutAndTheOpening) {
  controller().toScene(SceneClass::of<ViewScene>());
  ASSERT_TRUE(harness.stepUntil([&] { return scene() != nullptr; }, 300));
  EXPECT_EQ(app->so->data->get("view_new").toInt(), 0) << "the visit clears the count of new items";
  EXPECT_FALSE(zoom().visible()) << "the diorama waits under the falling tiles";
  harness.step(6);
  shot("gallery_1_arrival");
  ASSERT_TRUE(harness.stepUntil([&] { return zoom().visible(); }, 200));
  EXPECT_EQ(animFrame(), 1);
  const double s0 = scale();
  EXPECT_GT(s0, 0.25);
  // The opening move: 24 frames to the overview scale, the diorama held on frame 1 meanwhile.
  std::vector<double> scales;
  for (int i = 0; i < 24; ++i) {
    harness.step();
    scales.push_back(scale());
    EXPECT_EQ(animFrame(), 1);
    EXPECT_TRUE(scene()->assisting());
  }
  EXPECT_NEAR(scales.front(), s0 + (0.25 - s0) / 24, 1e-9);
  EXPECT_NEAR(scales.back(), 0.25, 1e-9);
  // Taps and the back button do nothing before the diorama has opened.
  const rt::Point house = on(16);
  tapAt(house);
  EXPECT_FALSE(scene()->assisting());
  const double before = lastPlayed("SE_KAIHEI");
  ASSERT_TRUE(harness.stepUntil([&] { return animFrame() == 7; }, 40));
  harness.step();
  EXPECT_GT(lastPlayed("SE_KAIHEI"), before) << "the diorama opens with its sound at frame 7";
  shot("gallery_2_opening");
  harness.tap(backButton());
  harness.step(2);
  EXPECT_FALSE(scene()->leaving()) << "the back button waits for the diorama to open";
  ASSERT_TRUE(harness.stepUntil([&] { return scene()->controller()->running(); }, 40));
  EXPECT_EQ(animFrame(), 30);
  harness.step(24);
  EXPECT_EQ(animFrame(), 30) << "it rests open";
  shot("gallery_3_overview");
}

TEST_F(Gallery, OnATallScreenTheViewAreaGrowsOnAllFourSidesAndTheBackButtonRises) {
  app->pro->dispHoseiY = 75;
  app->displayWidth = 660;
  controller().toScene(SceneClass::of<ViewScene>());
  ASSERT_TRUE(harness.stepUntil([&] { return scene() != nullptr; }, 300));
  const MultiDraggable& c = *scene()->controller();
  EXPECT_EQ(c.VIEW_STAGE_MIN_Y, -175);
  EXPECT_EQ(c.VIEW_STAGE_MAX_Y, 1295);
  EXPECT_EQ(c.VIEW_STAGE_MIN_X, -195) << "widened by the vertical offset, not the horizontal margin";
  EXPECT_EQ(c.VIEW_STAGE_MAX_X, 835);
  const rt::DisplayObject& back = *scene()->getChildByName("back_btn");
  EXPECT_EQ(back.y(), 22 - 75);
  EXPECT_EQ(back.x(), 20 - 10);
}

TEST_F(Gallery, ATouchDuringTheOpeningLeavesNoStaleFinger) {
  controller().toScene(SceneClass::of<ViewScene>());
  ASSERT_TRUE(harness.stepUntil([&] { return scene() != nullptr && zoom().visible(); }, 300));
  harness.step(5);
  harness.press({300, 700});
  harness.step(3);
  harness.release({300, 700});
  ASSERT_TRUE(harness.stepUntil([&] { return scene()->controller()->running(); }, 100));
  EXPECT_TRUE(scene()->controller()->touchList().empty());
  const double x0 = zoom().x(), y0 = zoom().y();
  harness.press({300, 700});
  harness.step();
  for (int i = 1; i <= 5; ++i) {
    harness.move({300.0 - 12 * i, 700.0 - 14 * i});
    harness.step();
  }
  harness.step(4);
  harness.release({240, 630});
  harness.step(15);
  EXPECT_DOUBLE_EQ(zoom().x(), x0 - 60) << "the drag pans";
  EXPECT_DOUBLE_EQ(zoom().y(), y0 - 70);
  EXPECT_NEAR(scale(), 0.25, 1e-9);
}

TEST_F(Gallery, PansFlingsAndPinchesWithinItsLimits) {
  arrive();
  // A fling: a quick diagonal drag travels on after the finger lifts.
  const double x0 = zoom().x();
  harness.press({400, 800});
  harness.step();
  for (int i = 1; i <= 6; ++i) {
    harness.move({400.0 - 15 * i, 800.0 - 15 * i});
    harness.step();
  }
  harness.release({310, 710});
  harness.step(20);
  EXPECT_LT(zoom().x(), x0 - 90) << "on beyond the finger";
  // A pinch with two fingers spreads the diorama; the rest scale stays within 0.25 to 2.
  for (int i = 0; i <= 30; ++i) {
    const double h = 40 + 12 * i;
    if (i == 0) {
      harness.press({320 - h, 560}, 1);
      harness.press({320 + h, 560}, 2);
    } else {
      harness.move({320 - h, 560}, 1);
      harness.move({320 + h, 560}, 2);
    }
    harness.step();
    EXPECT_LE(scale(), 3);
  }
  EXPECT_EQ(scale(), 3) << "held at the highest pinch scale";
  shot("gallery_5_pinch_at_3");
  harness.release({-80, 560}, 1);
  harness.release({720, 560}, 2);
  harness.step(30);
  EXPECT_GE(scale(), 0.25);
  EXPECT_LE(scale(), 2);
  const rt::Rectangle r = zoom().getBounds(&rt::Stage::get());
  EXPECT_LE(r.x, -120) << "a wide diorama covers the view area";
  EXPECT_GE(r.right(), 760);
}

TEST_F(Gallery, AQuickTapOnAFinishedObjectZoomsOntoItAndPlaysIt) {
  arrive();
  const double before = lastPlayed("SE_0_0");
  const Zoom z = quickTap(1);
  EXPECT_TRUE(z.frames == 8 || z.frames == 4) << z.frames;
  EXPECT_DOUBLE_EQ(scale(), 2);
  EXPECT_TRUE(z.clipAtEnd) << "its clip starts in the frame the move ends";
  EXPECT_GT(lastPlayed("SE_0_0"), before) << "with the stage's sound";
  harness.step(10);
  shot("gallery_4_zoomed_clip");
  // The house zooms to 1 only.
  harness.step(40);
  const Zoom house = quickTap(16);
  EXPECT_GT(house.frames, 0);
  EXPECT_DOUBLE_EQ(scale(), 1);
}

// The gallery's pictures, the clips of its finished objects included, are decoded while the
// loading cover is down: none from the frame in which it starts to lift, through the opening and a
// finished object's clip.
TEST_F(Gallery, NoPictureIsDecodedOnceTheCoverLifts) {
  CountingDecoder counting;  // the gallery's pictures are decoded afresh
  arrive();
  const int underCover = counting.decodes;
  EXPECT_GT(underCover, 0);
  EXPECT_TRUE(quickTap(1).clipAtEnd);
  harness.step(60);
  EXPECT_EQ(counting.decodes, underCover);
}

TEST_F(Gallery, TapsThatDoNothing) {
  arrive();
  struct Case {
    const char* what;
    int no;
    std::int64_t holdMs;
  };
  const Case cases[] = {
      {"a locked stage", 6, 0},        // 2_1
      {"an unlocked stage", 3, 0},     // 1_3
      {"a stage begun", 11, 0},        // 3_1
      {"a press held over 200 ms", 1, 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double s = scale(), x = zoom().x();
    harness.press(on(c.no));
    harness.step();
    if (c.holdMs > 0) harness.advanceMs(c.holdMs);
    harness.release(on(c.no));
    harness.step(4);
    EXPECT_FALSE(scene()->assisting());
    EXPECT_EQ(scale(), s);
    EXPECT_EQ(zoom().x(), x);
    EXPECT_FALSE(item(c.no)._is_anim());
  }
  // A tap whose frame finds the diorama moving: the press drags it a little, and it flings on.
  const rt::Point p = on(1);
  harness.press(p);
  harness.step();
  harness.move(p + rt::Point{12, 12});
  harness.step();
  harness.move(p + rt::Point{24, 24});
  harness.release(p + rt::Point{24, 24});
  harness.step(4);
  EXPECT_FALSE(scene()->assisting()) << "the diorama was moving";
  EXPECT_FALSE(item(1)._is_anim());
}

TEST_F(Gallery, TheBackButtonClosesTheDioramaAndReturnsToTheStageSelect) {
  arrive();
  quickTap(1);
  harness.step(4);
  harness.tap(backButton());
  harness.step();
  ASSERT_TRUE(scene()->leaving());
  EXPECT_FALSE(scene()->getChildByName("back_btn")->visible());
  int frames = 0;
  while (scene()->assisting() && frames < 30) {
    harness.step();
    ++frames;
  }
  EXPECT_EQ(frames, 16) << "the closing move";
  EXPECT_NEAR(scale(), 0.25, 1e-9);
  const double before = lastPlayed("SE_KAIHEI");
  ASSERT_TRUE(harness.stepUntil([&] { return animFrame() == 40; }, 20));
  harness.step();
  EXPECT_GT(lastPlayed("SE_KAIHEI"), before);
  harness.step(6);
  shot("gallery_6_closing");
  ASSERT_TRUE(harness.stepUntil([&] { return controller().getStartClass() == SceneClass::of<SelectScene>(); }, 300));
  EXPECT_EQ(app->so->data->get("view_new").toInt(), 0);
}

}  // namespace

namespace {

// The README's "Where to tap" rows of the gallery: the back button, and each item's finished
// object (its picture's centre) in the overview at rest after the opening.
TEST_F(Gallery, TheReadmePositionsAreWhereTheControlsAre) {
  arrive();
  std::map<std::string, rt::Point> at;
  at["back_btn"] = backButton();
  for (int w = 1; w <= 6; ++w) {
    for (int s = 1; s <= 5; ++s) {
      const int no = (w - 1) * 5 + s;
      const auto pic = app->bitmapDataMaster->getHirakuAnimBmp(w, s, 3);
      ASSERT_TRUE(pic);
      const double shown = pic->height() * std::stod(app->_tables->getStageData(w, s, 7));
      at["mc_" + std::to_string(w) + "_" + std::to_string(s)] = item(no).localToGlobal({0, -shown / 2});
    }
  }
  if (std::getenv("KP_GALLERY_PRINT")) {
    for (const auto& [name, p] : at) std::printf("| `%s` | %.0f, %.0f |\n", name.c_str(), p.x, p.y);
  }
  std::map<std::string, rt::Point> listed = readmeRows("Gallery");
  ASSERT_EQ(listed.size(), at.size()) << "one row per control";
  for (const auto& [name, p] : at) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(listed.count(name));
    EXPECT_NEAR(listed[name].x, p.x, 1.5);
    EXPECT_NEAR(listed[name].y, p.y, 1.5);
  }
}

}  // namespace

namespace {

// The same gallery through the window's input path: what the desktop's gestures make of the mouse
// and the wheel goes through the input feed, as the window hands it to the stage.
class WindowGallery : public Gallery {
 public:
  WindowGallery() : lifecycle(rt::Stage::get()), feed(rt::Stage::get(), lifecycle) {}
  void give(const std::vector<rt::ScriptedInput>& in) {
    for (const auto& e : in) feed.deliver(e);
  }
  // One frame: the running wheel pinch's step, then the frame.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      give(gestures.frame(harness.frames() + 1));
      harness.step();
    }
  }
  void notches(rt::Point at, int n) {
    give(gestures.wheel(at.x, at.y, n, harness.frames() + 1));
    frame(3 * std::abs(n) + 4);
  }

  rt::AppLifecycle lifecycle;
  rt::InputFeed feed;
  rt::DesktopGestures gestures;
};

TEST_F(WindowGallery, TheWheelAndCtrlDragZoomWithinTheLimitsAndANotchTapsNothing) {
  arrive();
  // A notch over a finished object (the house, big on the screen once zoomed onto) zooms about it
  // a little, and does not zoom onto it: its fingers press nothing.
  quickTap(16);
  frame(60);
  ASSERT_FALSE(item(16)._is_anim());
  const double s0 = scale();
  give(gestures.wheel(320, 560, 1, harness.frames() + 1));
  for (int i = 0; i < 12; ++i) {
    frame();
    EXPECT_FALSE(scene()->assisting());
  }
  EXPECT_GT(scale(), s0);
  EXPECT_FALSE(item(16)._is_anim()) << "a made-up finger never presses what lies under it";
  // Wheel notches one after another zoom in, never past the pinch limit, and rest at most at 2.
  for (int i = 0; i < 40; ++i) {
    notches({320, 560}, 1);
    EXPECT_LE(scale(), 3);
  }
  frame(10);
  EXPECT_DOUBLE_EQ(scale(), 2) << "back to the highest rest scale";
  for (int i = 0; i < 60; ++i) notches({320, 560}, -1);
  frame(10);
  EXPECT_NEAR(scale(), 0.25, 1e-9) << "and down to the lowest";
  // Ctrl+drag: a second finger mirrored about the press point spreads the island.
  give(gestures.mouseDown(320, 560, true, harness.frames() + 1));
  frame();
  for (int i = 1; i <= 12; ++i) {
    give(gestures.mouseMove(320.0 + 10 * i, 560.0 + 10 * i, harness.frames() + 1));
    frame();
  }
  give(gestures.mouseUp(440, 680, harness.frames() + 1));
  frame(10);
  EXPECT_GT(scale(), 0.5);
  EXPECT_LE(scale(), 2);
}

}  // namespace
