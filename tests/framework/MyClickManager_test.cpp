// The tap registry on the headless harness: real pointer input through the display list, the
// 1 ms deferral on the virtual clock, the move loop in the frame event, tags, lightness (checked
// in the rendered frame too), and removal.
#include "framework/MyClickManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/IdleScene.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/ArtSymbol.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/testing/Harness.h"
#include "runtime/render/FrameShot.h"
#include "runtime/render/Renderer.h"

namespace {

// What a callback saw, and when.
struct Call {
  std::string what;
  std::string type;
  // Read from the runtime's timer while the callback runs, so it shows the deferral and not the
  // moment of the pointer event.
  std::int64_t atMs;
  double localX, localY, stageX, stageY;
  // The object that was hit, which can be a child of the one registered; the listener is the
  // registered one. Both are kept as bare addresses for comparison and must not be dereferenced,
  // since the object may be gone by then.
  rt::DisplayObject* target;
  rt::DisplayObject* listener;
};

class TapTest : public ::testing::Test {
 protected:
  TapTest() { root = harness.start<rt::Sprite>(); }

  // A square sprite of grey 200 at (x, y).
  std::shared_ptr<rt::Sprite> box(double x, double y, double size = 100, rt::DisplayObjectContainer* parent = nullptr) {
    // The square is drawn from its own origin and then placed, so for a child of the root the
    // local position is the stage position less (x, y).
    auto s = std::make_shared<rt::Sprite>();
    s->graphics()->beginFill(0xC8C8C8);
    s->graphics()->drawRect(0, 0, size, size);
    s->graphics()->endFill();
    s->setX(x);
    s->setY(y);
    (parent ? parent : root.get())->addChild(s);
    return s;
  }

  ClickCallback record(std::string what) {
    // The name is copied into the callback, but the fixture is captured by pointer, so a recorder
    // must not run after the fixture is gone. The event's values are copied out because the event
    // is only borrowed for the call.
    return [this, what](rt::PointerEvent& e) {
      calls.push_back({what, e.type(), rt::getTimer(), e.localX(), e.localY(), e.stageX(), e.stageY(),
                       e.targetObject(), e.currentTargetObject()});
    };
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.what);
    return out;
  }
  // Lets the deferred callbacks of the last frame run.
  void settle() { harness.advanceMs(2); }

  // Declared first and therefore destroyed last: the registry and the root sprite go while the
  // harness still exists.
  rt::Harness harness;
  std::shared_ptr<rt::Sprite> root;
  MyClickManager taps;
  std::vector<Call> calls;
};

using Names = std::vector<std::string>;

// The release is only noted during the dispatch and the callback follows 1 ms later, still with
// the original event: its type is the release's and local x is 150 - 100 = 50. The five extra
// frames at the end show that it does not run again.
TEST_F(TapTest, ReleaseCallbackComesOneMillisecondAfterTheReleaseWithTheReleaseEvent) {
  auto b = box(100, 100);
  taps.addEventListener(b.get(), record("click"));
  harness.press({150, 150});
  harness.step();
  harness.release({150, 150});
  harness.step();
  const std::int64_t releasedAt = harness.nowMs();
  EXPECT_TRUE(calls.empty()) << "nothing runs inside the pointer dispatch";
  harness.advanceMs(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].type, "mouseUp");
  EXPECT_EQ(calls[0].atMs, releasedAt + 1);
  EXPECT_EQ(calls[0].listener, b.get());
  EXPECT_DOUBLE_EQ(calls[0].localX, 50);
  harness.step(5);
  EXPECT_EQ(calls.size(), 1u);
}

// Leaving the button ends its press for good, so the release over the neighbour at x 300 gives no
// click. The lightness has to return at the roll-out, as no later event would restore it.
TEST_F(TapTest, ClickEndsAtRollOutAndIgnoresAReleaseElsewhere) {
  auto b = box(0, 0);
  box(300, 0);
  taps.addEventListener(b.get(), record("click"));
  taps.addEventListenerOut(b.get(), record("out"));
  taps.setDownMeido(b.get(), -0.5);
  harness.press({50, 50});
  harness.step();
  // A lightness of -0.5 multiplies the colour by 1 - 0.5.
  EXPECT_DOUBLE_EQ(b->colorTransform().redMultiplier, 0.5);
  harness.move({350, 50});
  harness.step();
  EXPECT_DOUBLE_EQ(b->colorTransform().redMultiplier, 1) << "rest lightness at the roll-out";
  harness.release({350, 50});
  harness.step();
  settle();
  EXPECT_EQ(names(), (Names{"out"}));
}

// A drag surface (move registration) that also asks for the roll-out has no press of a button to
// end, so leaving it calls nothing; a button with the same roll-out registration is told.
TEST_F(TapTest, OnlyAButtonHearsItsRollOut) {
  struct Case {
    const char* intent;
    bool button;
    Names heard;
  };
  const Case cases[] = {
      {"move and out", false, {}},
      {"down and out", true, {"down", "out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    calls.clear();
    auto b = box(0, 0);
    if (c.button) taps.addEventListenerDown(b.get(), record("down"));
    else taps.addEventListenerMove(b.get(), [](rt::PointerEvent&) {});
    taps.addEventListenerOut(b.get(), record("out"));
    harness.press({50, 50});
    harness.step();
    harness.move({350, 50});
    harness.step();
    harness.release({350, 50});
    harness.step();
    settle();
    EXPECT_EQ(names(), c.heard);
    // The next case puts its box in the same place, so this one has to leave both the registry and
    // the display list.
    taps.removeEventListener(b.get());
    root->removeChild(b.get());
  }
}

// Both rounds press on the box at x 300 and release over a registered one. A click needs a press
// of its own and stays silent, while an up registration answers to the release alone.
TEST_F(TapTest, PressElsewhereReleaseOverRunsOnlyAnUpRegistration) {
  box(300, 0);
  auto clickBox = box(0, 0);
  auto upBox = box(0, 200);
  taps.addEventListener(clickBox.get(), record("click"));
  taps.addEventListenerUP(upBox.get(), record("up"));
  for (rt::Point at : {rt::Point{50, 50}, rt::Point{50, 250}}) {
    harness.press({350, 50});
    harness.step();
    harness.move(at);
    harness.step();
    harness.release(at);
    harness.step();
  }
  settle();
  EXPECT_EQ(names(), (Names{"up"}));
}

// The parts strip registers move, down, up and out on one object, in this order.
TEST_F(TapTest, DragSurfaceGetsDownMovesPerFrameAndTwoReleases) {
  auto strip = box(100, 100, 300);
  taps.addEventListenerMove(strip.get(), record("move"));
  taps.addEventListenerDown(strip.get(), record("down"));
  taps.addEventListenerUP(strip.get(), record("up"));
  taps.addEventListenerOut(strip.get(), record("out"));

  harness.press({150, 150});
  harness.step();
  settle();
  // The press alone gives no move call, although the move registration came first: the pointer has
  // not left the pressed point yet.
  EXPECT_EQ(names(), (Names{"down"}));
  calls.clear();

  for (int i = 1; i <= 3; ++i) {
    harness.move({150.0 + 10 * i, 150});
    harness.step();
  }
  // Checked without settle(): move calls run within the frame and are not deferred as the other
  // callbacks are.
  ASSERT_EQ(names(), (Names{"move", "move", "move"}));
  EXPECT_DOUBLE_EQ(calls[2].stageX, 180);
  EXPECT_DOUBLE_EQ(calls[2].localX, 80) << "in the target's coordinates";
  calls.clear();

  harness.release({180, 150});
  harness.step();
  settle();
  // The down registration made this object a button, whose release callback runs at the end of its
  // press, and the plain release handler runs as well. With no press to end, only the plain one is
  // left, as the last part of this test shows.
  EXPECT_EQ(names(), (Names{"up", "up"})) << "the click-style and the plain release";
  calls.clear();

  // A roll-out while pressed: the out callback once, no release.
  harness.press({150, 150});
  harness.step();
  harness.move({600, 1000});
  harness.step();
  harness.release({600, 1000});
  harness.step();
  settle();
  EXPECT_EQ(names(), (Names{"down", "out"}));
  calls.clear();

  // A release without a press: the plain handler alone.
  harness.press({600, 1000});
  harness.step();
  harness.move({150, 150});
  harness.step();
  harness.release({150, 150});
  harness.step();
  settle();
  EXPECT_EQ(names(), (Names{"up"}));
}

// The pressed point is kept in whole units, but the pointer is compared with its fraction. At 150
// the two agree and nothing is called; at 150.5 they differ even when the pointer rests, so each
// of the five frames calls the move.
TEST_F(TapTest, MoveLoopComparesTheExactPointerWithTheWholeUnitPress) {
  struct Case {
    rt::Point at;
    int moves;  // over the press frame and 4 frames of holding still
  };
  for (const Case& c : {Case{{150, 150}, 0}, Case{{150.5, 150.25}, 5}}) {
    MyClickManager m;
    // The first case's box stays on the root. The second is added later at the same place, lies
    // above it and receives the press.
    auto b = box(100, 100);
    int moves = 0;
    m.addEventListenerMove(b.get(), [&](rt::PointerEvent&) { ++moves; });
    harness.press(c.at);
    harness.step(5);
    EXPECT_EQ(moves, c.moves) << c.at.x;
    harness.release(c.at);
    harness.step();
  }
}

TEST_F(TapTest, SuspensionStopsTheMoveLoopUntilTheNextPress) {
  auto b = box(100, 100);
  taps.addEventListenerMove(b.get(), record("move"));
  taps.addEventListenerUP(b.get(), record("up"));
  harness.press({150, 150});
  harness.step();
  // Ends the loop but not the press: the move by 10 units goes unreported, yet the release still
  // runs both of its handlers.
  taps.moveTimerStopAll();
  harness.move({160, 160});
  harness.step(3);
  EXPECT_TRUE(calls.empty());
  harness.release({160, 160});
  harness.step();
  settle();
  EXPECT_EQ(names(), (Names{"up", "up"}));
}

TEST_F(TapTest, TagsAreReadFromTheEventTarget) {
  std::vector<std::shared_ptr<rt::Sprite>> buttons;
  std::vector<int> read;
  for (int i = 0; i < 3; ++i) {
    auto b = box(0, 150.0 * i);
    taps.setKey(b.get(), 10 + i);
    taps.setKeySUB(b.get(), 20 + i);
    // Packs both tags into one number: the third button's 12 and 22 read as 12 * 100 + 22 = 1222.
    taps.addEventListener(b.get(), [&](rt::PointerEvent& e) { read.push_back(taps.getKey(e) * 100 + taps.getKeySUB(e)); });
    buttons.push_back(b);
  }
  harness.tap({50, 350});
  harness.tap({50, 50});
  settle();
  EXPECT_EQ(read, (std::vector<int>{1222, 1020}));

  // A tagged control whose children are hit-tested: a touch on a child reads 0.
  read.clear();
  // The child covers y 160 to 190 on the stage, so a tap at (20, 170) lands on it. The child has
  // no tags and reads 0 * 100 + 0. Once the button's children are left out of hit-testing, the
  // same tap targets the button and reads 1121.
  box(10, 10, 30, buttons[1].get());
  harness.tap({20, 170});
  buttons[1]->setMouseChildren(false);
  harness.tap({20, 170});
  settle();
  EXPECT_EQ(read, (std::vector<int>{0, 1121}));
}

// Below 0 the colour is scaled towards black: 200 * 0.7 = 140, which is 8C. Above 0 it moves
// towards white: halfway from 200 to 255 is 227.5, shown as 228, which is E4. At -1 and 1 it
// reaches pure black and pure white.
TEST_F(TapTest, LightnessTable) {
  struct Case {
    double L;
    std::uint32_t shows;  // a grey 200 pixel
  };
  for (const Case& c : {Case{-0.3, 0xFF8C8C8C}, Case{-1, 0xFF000000}, Case{0, 0xFFC8C8C8}, Case{1, 0xFFFFFFFF},
                        Case{0.5, 0xFFE4E4E4}}) {
    auto b = box(0, 0);
    // The registration has to come first, because setting a lightness on an unregistered object
    // has no effect.
    taps.addEventListener(b.get(), record("click"));
    taps.setDefaultMeido(b.get(), c.L);
    EXPECT_EQ(b->colorTransform().apply(0xFFC8C8C8), c.shows) << c.L;
    root->removeChild(b.get());
  }
}

TEST_F(TapTest, NotAvailableShowsSeventyPercentInTheFrameAndKeepsOpacity) {
  rt::Renderer::get();
  auto b = box(0, 0);
  b->setAlpha(0.5);
  taps.addEventListener(b.get(), record("click"));
  taps.setDefaultMeido(b.get(), -0.3);
  // Resting and pressed lightness are the same, so pressing leaves the shown colour at 200 * 0.7 =
  // 140, or 8C.
  taps.setDownMeido(b.get(), -0.3);
  EXPECT_DOUBLE_EQ(b->alpha(), 0.5);
  // Back to full opacity before the capture, since a half-transparent button would mix the
  // background into the pixel that is read.
  b->setAlpha(1);
  harness.press({50, 50});
  harness.step();
  auto shot = rt::FrameShot::capture(harness.stage());
  EXPECT_EQ(shot->getPixel(50, 50), 0x8C8C8Cu) << "a press does not change a button shown as not available";
  harness.release({50, 50});
  harness.step();
}

using SceneLike = kptest::IdleScene<rt::Sprite>;

// Three kinds of object keep their colour whatever lightness is set: a scene, a fully transparent
// object, and one with a move registration, even if a click is added to it later.
TEST_F(TapTest, ObjectsThatNeverChangeColour) {
  auto scene = std::make_shared<SceneLike>();
  root->addChild(scene);
  taps.addEventListener(scene.get(), record("scene"));
  taps.setDefaultMeido(scene.get(), -0.5);
  EXPECT_TRUE(scene->colorTransform().isIdentity());

  auto clear = box(0, 0);
  clear->setAlpha(0);
  taps.addEventListener(clear.get(), record("click"));
  taps.setDefaultMeido(clear.get(), -0.5);
  EXPECT_TRUE(clear->colorTransform().redMultiplier == 1);

  auto surface = box(200, 0);
  // The move registration makes this a drag surface; neither the resting nor the pressed lightness
  // may tint it after that.
  taps.addEventListenerMove(surface.get(), record("move"));
  taps.addEventListener(surface.get(), record("click"));
  taps.setDefaultMeido(surface.get(), -0.5);
  taps.setDownMeido(surface.get(), 0.5);
  harness.press({250, 50});
  harness.step();
  EXPECT_TRUE(surface->colorTransform().isIdentity());
  harness.release({250, 50});
  harness.step();
}

// The manager's own press lightness is -0.2 here. Registering the same object a second time keeps
// the first callback but resets the press lightness, so the multiplier is 1 - 0.2 = 0.8 and not
// the 0.2 that -0.8 would give.
TEST_F(TapTest, RegistrationRules) {
  MyClickManager m(-0.2);
  auto b = box(0, 0);
  m.addEventListener(b.get(), record("first"));
  m.setDownMeido(b.get(), -0.8);
  m.addEventListener(b.get(), record("second"));
  harness.press({50, 50});
  harness.step();
  EXPECT_DOUBLE_EQ(b->colorTransform().redMultiplier, 0.8) << "press lightness back to the common one";
  harness.release({50, 50});
  harness.step();
  settle();
  EXPECT_EQ(names(), (Names{"first"}));
  calls.clear();

  // The order of registration matters. After an up registration a later down is not taken, so this
  // box gives a single "up". After a down registration an up is added, so the other box gives
  // "down" and then two releases.
  auto upFirst = box(200, 0);
  m.addEventListenerUP(upFirst.get(), record("up"));
  m.addEventListenerDown(upFirst.get(), record("down"));
  auto downFirst = box(400, 0);
  m.addEventListenerDown(downFirst.get(), record("down"));
  m.addEventListenerUP(downFirst.get(), record("up"));
  harness.tap({250, 50});
  harness.tap({450, 50});
  settle();
  EXPECT_EQ(names(), (Names{"up", "down", "up", "up"}));

  // No entry is made by the setters of lightness and the switch.
  auto bare = box(0, 300);
  m.setDefaultMeido(bare.get(), -0.5);
  m.setDownMeido(bare.get(), -0.5);
  m.setClickFlg(bare.get(), false);
  EXPECT_FALSE(m.hitCheck(bare.get()));
  // No value at all, as opposed to false: the answer for an unregistered object differs from that
  // for one that is switched off.
  EXPECT_FALSE(m.getClickFlg(bare.get()).has_value());
  EXPECT_TRUE(bare->colorTransform().isIdentity());
}

// The switch covers the press and with it the release that would follow. The entry itself stays,
// so getClickFlg() returns false and not an empty value.
TEST_F(TapTest, DisabledEntryIgnoresPressesAndRunsNoRelease) {
  auto b = box(0, 0);
  taps.addEventListenerDownUp(b.get(), record("down"), record("up"));
  taps.addEventListenerOver(b.get(), record("over"));
  taps.setClickFlg(b.get(), false);
  EXPECT_EQ(taps.getClickFlg(b.get()), false);
  harness.tap({50, 50});
  settle();
  EXPECT_EQ(names(), (Names{"over"})) << "roll-over runs whatever the switch";
}

TEST_F(TapTest, TwoFrameButtonShowsFrameTwoWhilePressed) {
  auto sym = std::make_shared<rt::ArtSymbol>();
  sym->clip.frames = 2;
  auto clip = std::make_shared<rt::MovieClip>(sym);
  clip->graphics()->beginFill(0xFF0000);
  clip->graphics()->drawRect(0, 0, 100, 100);
  clip->graphics()->endFill();
  root->addChild(clip);
  // Starts on the wrong frame on purpose: the registration has to bring the button to frame 1 by
  // itself.
  clip->gotoAndStop(2);
  taps.addEventListener2(clip.get(), record("click"));
  EXPECT_EQ(clip->currentFrame(), 1);
  harness.press({50, 50});
  harness.step();
  EXPECT_EQ(clip->currentFrame(), 2);
  // Returns true only if there was a press to cancel, and puts the button back on frame 1. The
  // second call finds nothing to cancel, and the real release that comes later is ignored.
  EXPECT_TRUE(taps.downCancel(clip.get()));
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_FALSE(taps.downCancel(clip.get()));
  harness.release({50, 50});
  harness.step();
  settle();
  EXPECT_TRUE(calls.empty()) << "a cancelled press runs no callback";
}

TEST_F(TapTest, PressedObjectsAndThePointerOnTheirShape) {
  auto a = box(0, 0);
  auto b = box(200, 0);
  taps.addEventListener(a.get(), record("a"));
  taps.addEventListenerUP(b.get(), record("b"));
  harness.press({50, 50});
  harness.step();
  EXPECT_TRUE(taps.is_down(a.get()));
  EXPECT_FALSE(taps.is_down(b.get()));
  // Null as long as the pointer is still on the shape of the pressed object.
  EXPECT_EQ(taps.searchUpErrorMC(), nullptr);
  // The object moves away from under a still pointer: no pointer event, so no roll-out.
  a->setX(300);
  EXPECT_FALSE(taps.is_down(a.get()));
  EXPECT_EQ(taps.searchUpErrorMC(), a.get());
  harness.release({50, 50});
  harness.step();
}

// Removal follows the display tree: entries at any depth below the scene go, while the pop-up on
// the root and the sprite with no parent stay. The scene's own entry survives with its callbacks
// cleared.
TEST_F(TapTest, RemovalUnderAContainerKeepsItsOwnEntryAndOthers) {
  auto scene = std::make_shared<rt::Sprite>();
  root->addChild(scene);
  auto panel = box(0, 0, 300, scene.get());
  auto deep = box(10, 10, 50, panel.get());
  auto popUp = box(400, 0);  // a pop-up attached to the root, not to the scene
  auto detached = std::make_shared<rt::Sprite>();
  taps.addEventListenerDownUp(scene.get(), record("scene-down"), record("scene-up"));
  taps.setKey(scene.get(), 7);
  taps.addEventListener(panel.get(), record("panel"));
  taps.addEventListener(deep.get(), record("deep"));
  taps.addEventListener(popUp.get(), record("pop"));
  taps.addEventListener(detached.get(), record("detached"));

  taps.removeEventListenerAll(scene.get());
  EXPECT_TRUE(taps.hitCheck(scene.get()));
  EXPECT_FALSE(taps.hitCheck(panel.get()));
  EXPECT_FALSE(taps.hitCheck(deep.get()));
  EXPECT_TRUE(taps.hitCheck(popUp.get()));
  EXPECT_TRUE(taps.hitCheck(detached.get()));

  // Hits the innermost box, with the panel and the scene above it in the tree, so it would reveal
  // a callback left on any of the three.
  harness.tap({20, 20});
  harness.tap({450, 50});
  settle();
  EXPECT_EQ(names(), (Names{"pop"})) << "the scene's cleared entry listens to nothing";

  // Its tag stayed; a later registration uses the same entry again.
  std::int32_t key = -1;
  taps.addEventListener(scene.get(), [&](rt::PointerEvent& e) { key = taps.getKey(e); });
  // The tag is read from the event's target. Without this the tap would target the innermost box
  // and not the scene that holds the 7.
  scene->setMouseChildren(false);
  harness.tap({20, 20});
  settle();
  EXPECT_EQ(key, 7);
}

TEST_F(TapTest, CallbackOfARemovedPopUpStillRuns) {
  auto popUp = std::make_shared<rt::Sprite>();
  root->addChild(popUp);
  auto close = box(100, 100, 100, popUp.get());
  // The address is kept for the comparison at the end, because the test gives up its own reference
  // before the callback runs.
  rt::DisplayObject* closeSeen = close.get();
  taps.addEventListener(close.get(), record("close"));
  harness.press({150, 150});
  harness.step();
  harness.release({150, 150});
  harness.step();
  // The owner takes the pop-up down between the release and the callback, and lets it go.
  taps.removeEventListenerAll(popUp.get());
  root->removeChild(popUp.get());
  close.reset();
  popUp.reset();
  settle();
  ASSERT_EQ(names(), (Names{"close"}));
  EXPECT_EQ(calls[0].listener, closeSeen);
  EXPECT_EQ(taps.size(), 0u);
}

// No removal is called on the registry. The display list and the local pointer both hold the
// sprite, so its entry goes only when the second of them lets go, and the registry itself must not
// keep it alive.
TEST_F(TapTest, DestroyedObjectsLeaveTheRegistry) {
  auto b = box(0, 0);
  taps.addEventListener(b.get(), record("click"));
  EXPECT_EQ(taps.size(), 1u);
  root->removeChild(b.get());
  b.reset();
  EXPECT_EQ(taps.size(), 0u);
}

}  // namespace
