// The headless harness running a small app made from the fixture art library: stepping, taps on
// named children found by path, drags, long presses, two-finger gestures, the trace.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TouchEvent.h"
#include "runtime/testing/Harness.h"

using namespace rt;

namespace {

// The fixture is found through the KP_SOURCE_DIR macro, so the test doesn't depend on the
// directory it is run from.
const std::string kLibrary = std::string(KP_SOURCE_DIR) + "/tests/runtime/display/fixtures/library.json";

// The document root of the little app: a menu clip from the art library over a full-screen pad.
struct App : Sprite {
  // The menu comes out of the art library here, so the library has to be loaded before an App is
  // constructed. The line traced at the end is the one the trace test looks for.
  App() {
    graphics()->beginFill(0x2EA8D8);
    graphics()->drawRect(0, 0, 640, 1120);
    menu = ArtLibrary::get().createAs<MovieClip>("menu");
    menu->setName("menu_mc");
    addChild(menu);
    trace("[App] ready");
  }
  std::shared_ptr<MovieClip> menu;
};

class HarnessTest : public ::testing::Test {
 public:
  // ArtLibrary::get() is shared by the tests, so it is cleared before the fixture is loaded.
  // Loading comes before start<App>(), whose constructor already asks for "menu".
  void SetUp() override {
    ArtLibrary::get().clear();
    ASSERT_TRUE(ArtLibrary::get().load(kLibrary));
    app = h.start<App>();
  }
  Harness h;
  std::shared_ptr<App> app;
};

TEST_F(HarnessTest, ATapOnANamedChildOfAClipArrivesThere) {
  // The buttons only reach their resting place at the end of the menu's 12 frames, so the tap has
  // to wait for it.
  ASSERT_TRUE(h.stepUntil([&] { return app->menu->currentFrame() == 12; }, 50));
  EXPECT_FALSE(app->menu->isPlaying());  // the menu rests on its last frame by itself
  auto* oto = h.find("menu_mc._obi.otoBtn");
  ASSERT_TRUE(oto);
  std::vector<std::string> arrived;
  oto->addEventListener(events::CLICK, [&](Event& e) {
    auto& pe = static_cast<PointerEvent&>(e);
    arrived.push_back("otoBtn got " + pe.targetObject()->name());
  });
  // A second listener on the clip shows the click travelling up from the button: the button hears
  // it first, then the menu, and both see otoBtn as the target.
  app->menu->addEventListener(events::CLICK, [&](Event& e) {
    arrived.push_back("menu_mc got " + static_cast<PointerEvent&>(e).targetObject()->name());
  });
  const std::uint64_t before = h.frames();
  ASSERT_TRUE(h.tapOn("menu_mc._obi.otoBtn"));
  EXPECT_EQ(h.frames(), before + 2);  // press in one frame, release in the next
  EXPECT_EQ(arrived, (std::vector<std::string>{"otoBtn got otoBtn", "menu_mc got otoBtn"}));
  EXPECT_FALSE(h.tapOn("menu_mc._obi.noSuchBtn"));
}

TEST_F(HarnessTest, ATapWhileTheBandIsStillComingInMissesWhereItWillBe) {
  // Frame 1: the band is below the screen, so its buttons are not where they rest.
  std::vector<std::string> clicks;
  h.find("menu_mc._obi.otoBtn")->addEventListener(events::CLICK, [&](Event&) { clicks.push_back("oto"); });
  // There is no stepping before this tap. The point (120, 980) is on the 1120-high pad, but the
  // button has not arrived there yet.
  h.tap({120, 880 + 100});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(HarnessTest, DragsMoveOncePerFrameAndLongPressesLastTheirTime) {
  std::vector<Point> moves;
  std::int64_t downAt = -1, upAt = -1;
  app->addEventListener(events::MOUSE_MOVE, [&](Event& e) {
    auto& pe = static_cast<PointerEvent&>(e);
    moves.push_back({pe.stageX(), pe.stageY()});
  });
  app->addEventListener(events::MOUSE_DOWN, [&](Event&) { downAt = getTimer(); });
  app->addEventListener(events::MOUSE_UP, [&](Event&) { upAt = getTimer(); });
  const std::uint64_t before = h.frames();
  // 200 units in 4 moves is 50 a frame: y goes 450, 400, 350, 300, so moves[1] is at 400. A press
  // frame and a release frame make it 6 in all.
  h.drag({100, 500}, {100, 300}, 4);
  EXPECT_EQ(h.frames(), before + 6);
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves.back(), (Point{100, 300}));
  EXPECT_EQ(moves[1], (Point{100, 400}));

  // The drag has already set downAt and upAt; the long press overwrites both before they are
  // compared.
  h.longPress({50, 500}, 400);
  EXPECT_GE(upAt - downAt, 400);
}

TEST_F(HarnessTest, TwoFingerGesturesCarryTwoTouchIds) {
  h.stage().setTouchPointInput(true);
  std::vector<int> begun;
  double lastDistance = 0;
  std::map<int, Point> at;
  h.stage().addEventListener(events::TOUCH_BEGIN, [&](Event& e) {
    begun.push_back(static_cast<TouchEvent&>(e).touchPointID());
  });
  h.stage().addEventListener(events::TOUCH_MOVE, [&](Event& e) {
    auto& t = static_cast<TouchEvent&>(e);
    at[t.touchPointID()] = {t.stageX(), t.stageY()};
    // The size check waits until both fingers have moved. Without it, operator[] would insert a
    // default point for the missing finger and the distance would be false.
    if (at.size() == 2) lastDistance = Point::distance(at[0], at[1]);
  });
  h.pinch({320, 560}, 100, 300, 5);
  EXPECT_EQ(begun, (std::vector<int>{0, 1}));
  EXPECT_DOUBLE_EQ(lastDistance, 300);
  EXPECT_TRUE(h.stage().input().touches().empty());
}

TEST_F(HarnessTest, TheTraceAndTheFrameSaverHook) {
  EXPECT_TRUE(h.traced("[App] ready"));
  Harness::setFrameSaver(nullptr);
  EXPECT_FALSE(h.saveFrame("/tmp/never.png"));
  EXPECT_TRUE(h.traced("no frame saver installed"));
  std::string savedTo;
  Harness::setFrameSaver([&](Stage& s, const std::string& path) {
    savedTo = path;
    return s.documentRoot() == app.get();
  });
  EXPECT_TRUE(h.saveFrame("frame.png"));
  EXPECT_EQ(savedTo, "frame.png");
  // The saver is static and outlives the test, while its lambda refers to the local savedTo, so it
  // must be taken out before the test returns.
  Harness::setFrameSaver(nullptr);
}

}  // namespace
