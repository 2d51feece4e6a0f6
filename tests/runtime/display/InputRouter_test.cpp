// Pointer and touch input: what a point hits, how events bubble, hover changes, clicks, touch
// points, and when queued input is delivered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/display/InputRouter.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/display/TouchEvent.h"
#include "TestStage.h"

using namespace rt;

namespace {

// The rectangle is drawn from the sprite's own origin, so x and y alone place it in the parent.
// Each box goes in after its earlier siblings and therefore lies above them, which the overlap
// cases count on. Callers may drop the returned pointer, since the parent keeps the child.
std::shared_ptr<Sprite> box(DisplayObjectContainer& parent, const char* name, double x, double y, double w = 100,
                            double h = 100) {
  auto s = std::make_shared<Sprite>();
  s->setName(name);
  s->setX(x);
  s->setY(y);
  s->graphics()->beginFill(0x2EA8D8);
  s->graphics()->drawRect(0, 0, w, h);
  parent.addChild(s);
  return s;
}

// A null pick means that no object takes the point, and it reads as "stage" here, so no test
// object may carry that name.
std::string nameAt(Stage& stage, Point p) {
  DisplayObject* t = InputRouter::pick(stage, p);
  return t ? t->name() : "stage";
}

// The whole scene is built once and then probed point by point. Its groups sit apart from each
// other, so a wrong answer names the rule that broke.
TEST(HitTest, APointHitsTheInnermostInteractiveObjectThatTakesInput) {
  TestStage h;
  Stage& stage = h.stage();
  auto root = h.start<Sprite>();
  root->setName("root");
  root->setMouseEnabled(false);  // the root's own area never takes input here

  box(*root, "a", 0, 0);
  box(*root, "b", 50, 50);  // above a where they overlap
  box(*root, "under", 200, 0);
  // Covers "under" exactly and lies above it, so a pick that ignored visibility would answer
  // "hidden" at (210, 10).
  box(*root, "hidden", 200, 0)->setVisible(false);
  box(*root, "under2", 400, 0);
  // Lies exactly over "under2", so the point (410, 10) reaches the lower box only if the upper one
  // is passed over.
  auto disabled = box(*root, "disabled", 400, 0);
  disabled->setMouseEnabled(false);
  disabled->setMouseChildren(false);

  auto group = std::make_shared<Sprite>();
  group->setName("group");
  group->setY(200);
  // The group draws nothing itself. A hit at (10, 210) can come only from groupKid, yet it must be
  // reported under the group's name.
  group->setMouseChildren(false);
  root->addChild(group);
  box(*group, "groupKid", 0, 0);

  auto round = std::make_shared<Sprite>();
  round->setName("round");
  round->setX(200);
  round->setY(200);
  round->graphics()->beginFill(0xFF7A6B);
  // The centre lands at (250, 250) on the stage with radius 50. The point (203, 203) is inside the
  // bounding box but about 66 away from the centre, so testing the box alone would wrongly hit.
  round->graphics()->drawCircle(50, 50, 50);
  root->addChild(round);

  auto area = std::make_shared<Shape>();
  area->graphics().beginFill(0);
  // The area carries its offset in its own drawing, while the zone stays at the origin with
  // nothing drawn. A hit at (450, 250) can therefore come only through the hit area.
  area->graphics().drawRect(400, 200, 100, 100);
  area->setVisible(false);
  root->addChild(area);
  auto zone = std::make_shared<Sprite>();
  zone->setName("zone");
  zone->setHitArea(area);
  root->addChild(zone);

  // Neither text nor a background is set, so the hit at (10, 410) rests on the field's 100 by 40
  // box alone.
  auto label = std::make_shared<TextField>();
  label->setName("label");
  label->setY(400);
  label->setWidth(100);
  label->setHeight(40);
  root->addChild(label);
  box(*root, "button", 0, 500);
  // Added after the button at the same origin, so it is the caption that has to let the point (10,
  // 510) through.
  auto caption = std::make_shared<TextField>();
  caption->setName("caption");
  caption->setY(500);
  caption->setMouseEnabled(false);
  root->addChild(caption);

  auto masked = box(*root, "masked", 200, 400);
  auto maskShape = std::make_shared<Shape>();
  maskShape->graphics().beginFill(0);
  // Covers the left half of the masked box, x from 200 to 250 out of 200 to 300. That is why x =
  // 225 hits and x = 275 does not.
  maskShape->graphics().drawRect(200, 400, 50, 100);
  maskShape->setVisible(false);  // a hidden mask keeps masking
  root->addChild(maskShape);
  masked->setMask(maskShape);

  auto holder = std::make_shared<Sprite>();
  holder->setName("holder");
  holder->setX(400);
  holder->setY(400);
  auto bare = std::make_shared<Shape>();
  bare->graphics().beginFill(0);
  bare->graphics().drawRect(0, 0, 100, 100);
  holder->addChild(bare);
  root->addChild(holder);

  auto passive = box(*root, "passive", 0, 700);
  passive->setMouseEnabled(false);
  // The kid fills just the top left quarter of its parent. At (10, 710) the kid is hit; at (75,
  // 775) there is only the passive box's own drawing, and with the root's input off as well the
  // answer is "stage".
  box(*passive, "kid", 0, 0, 50, 50);

  struct Row {
    Point p;
    const char* expect;
    const char* why;
  };
  const std::vector<Row> rows = {
      {{10, 10}, "a", "a plain box"},
      {{75, 75}, "b", "the upper of two overlapping boxes"},
      {{210, 10}, "under", "a hidden object is skipped"},
      {{410, 10}, "under2", "an object taking no input lets the pointer through"},
      {{10, 210}, "group", "with mouseChildren off the container takes its children's hits"},
      {{203, 203}, "stage", "the corner of a circle's box is not on the circle"},
      {{250, 250}, "round", "the circle itself"},
      {{450, 250}, "zone", "a hit area, hidden, stands for its sprite"},
      {{10, 410}, "label", "a text field takes input on its box"},
      {{10, 510}, "button", "a text field with input off lets it through"},
      {{225, 450}, "masked", "inside the mask"},
      {{275, 450}, "stage", "outside the mask"},
      {{450, 450}, "holder", "a hit on a bare shape belongs to its container"},
      {{10, 710}, "kid", "the children of a container taking no input still take it"},
      {{75, 775}, "stage", "the container's own drawing does not"},
      {{600, 1000}, "stage", "nothing there"},
  };
  for (const auto& r : rows) EXPECT_EQ(nameAt(stage, r.p), r.expect) << r.why;
}

// Collects one line per delivery, in order, so a test can compare the whole propagation at once.
// The listeners hold a pointer to this log and a reference to the object, so both must outlive any
// dispatch that reaches them.
struct Log {
  std::vector<std::string> lines;
  void listen(DisplayObject& o, std::string_view type, bool capture = false) {
    o.addEventListener(
        type,
        [this, &o, type = std::string(type), capture](Event& e) {
          // The cast is unchecked, so listen() may be used only for event types that are delivered
          // as a PointerEvent.
          auto& pe = static_cast<PointerEvent&>(e);
          lines.push_back(type + (capture ? "(capture) " : " ") + o.name() + " target=" + pe.targetObject()->name());
        },
        0, nullptr, capture);
  }
};

TEST(PointerEvents, PressesBubbleFromTheTargetToTheStageWithTargetAndLocalPosition) {
  TestStage h;
  auto root = h.start<Sprite>();
  root->setName("root");
  auto outer = box(*root, "outer", 100, 100, 300, 300);
  // Only x is scaled, which makes the inner box span 120 to 320 across and 110 to 210 down on the
  // stage. The press at (150, 150) falls inside it.
  outer->setScaleX(2);
  auto inner = box(*outer, "inner", 10, 10);
  Log log;
  // Listeners are added from the stage inward, the reverse of the expected bubbling order, so the
  // log cannot match merely by following registration order.
  for (DisplayObject* o : std::vector<DisplayObject*>{&h.stage(), root.get(), outer.get(), inner.get()}) {
    log.listen(*o, events::MOUSE_DOWN);
  }
  log.listen(*root, events::MOUSE_DOWN, true);
  double localX = -1, stageX = -1;
  DisplayObject* current = nullptr;
  // Listening on the outer box tells the two coordinate systems apart: the press is at x = 25 in
  // the outer box but at 15 in the inner one, and localX must give the latter.
  outer->addEventListener(events::MOUSE_DOWN, [&](Event& e) {
    auto& pe = static_cast<PointerEvent&>(e);
    localX = pe.localX();
    stageX = pe.stageX();
    current = pe.currentTargetObject();
  });
  h.press({150, 150});
  EXPECT_TRUE(log.lines.empty());  // nothing before the next tick's Input phase
  h.step();
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "mouseDown(capture) root target=inner",
                           "mouseDown inner target=inner",
                           "mouseDown outer target=inner",
                           "mouseDown root target=inner",
                           "mouseDown stage target=inner",
                       }));
  EXPECT_DOUBLE_EQ(stageX, 150);
  EXPECT_DOUBLE_EQ(localX, 15);  // (150 - 100) / 2 - 10, in the target's coordinates
  EXPECT_EQ(current, outer.get());
  EXPECT_DOUBLE_EQ(h.stage().pointer().x, 150);
  // mouseX() is asked of the object after the dispatch and must agree with the event, as both map
  // the stage point into the inner box.
  EXPECT_DOUBLE_EQ(inner->mouseX(), 15);
}

// Over and out bubble, so the panel hears them for its children. Rolls go to each object entered
// or left and do not bubble: the outermost comes first on entering, the innermost first on
// leaving.
TEST(PointerEvents, HoverChangesSendOutOverAndRollsOnlyWhereTheAncestryChanges) {
  TestStage h;
  auto root = h.start<Sprite>();
  root->setName("root");
  root->setMouseEnabled(false);
  auto panel = std::make_shared<Sprite>();
  panel->setName("panel");
  root->addChild(panel);
  auto left = box(*panel, "left", 0, 0);
  auto right = box(*panel, "right", 100, 0);
  Log log;
  for (DisplayObject* o : std::vector<DisplayObject*>{panel.get(), left.get(), right.get()}) {
    for (auto type : {events::MOUSE_OVER, events::MOUSE_OUT, events::ROLL_OVER, events::ROLL_OUT}) log.listen(*o, type);
  }
  h.stage().addEventListener(events::MOUSE_LEAVE, [&](Event&) { log.lines.push_back("mouseLeave stage"); });

  h.hover({10, 10});
  h.step();
  // Both the panel and the left box are newly entered, so each gets its own rollOver, with itself
  // as the target.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"mouseOver left target=left", "mouseOver panel target=left",
                                                 "rollOver panel target=panel", "rollOver left target=left"}));
  log.lines.clear();
  h.hover({110, 10});
  h.step();
  // The panel is an ancestor of both boxes and is never left, so it hears the bubbling out and
  // over but gets no roll. Everything about leaving comes before anything about entering.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"mouseOut left target=left", "mouseOut panel target=left",
                                                 "rollOut left target=left", "mouseOver right target=right",
                                                 "mouseOver panel target=right", "rollOver right target=right"}));
  log.lines.clear();
  h.leave();
  h.step();
  // With nothing under the pointer the whole chain is left, so this time the panel gets its
  // rollOut too. The stage hears of the leave last.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"mouseOut right target=right", "mouseOut panel target=right",
                                                 "rollOut right target=right", "rollOut panel target=panel",
                                                 "mouseLeave stage"}));
}

TEST(PointerEvents, AClickNeedsThePressAndTheReleaseOnTheSameObject) {
  struct Case {
    Point down, up;
    std::vector<std::string> clicks;
  };
  const std::vector<Case> cases = {
      {{10, 10}, {20, 20}, {"left"}},
      {{10, 10}, {110, 10}, {}},
      {{110, 10}, {110, 10}, {"right"}},
  };
  for (const auto& c : cases) {
    // A fresh stage for each case keeps the pressed target and hover state of one case out of the
    // next.
    TestStage h;
    auto root = h.start<Sprite>();
    auto left = box(*root, "left", 0, 0);
    auto right = box(*root, "right", 100, 0);
    std::vector<std::string> clicks;
    for (auto* o : {left.get(), right.get()}) {
      o->addEventListener(events::CLICK, [&clicks, o](Event&) { clicks.push_back(o->name()); });
    }
    h.press(c.down);
    h.step();
    h.move(c.up);
    // The move and the release wait in the queue together and are delivered in the same step. In
    // the second case the release finds the right box while the press was on the left one, so
    // neither is clicked.
    h.release(c.up);
    h.step();
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST(TouchEvents, FingersCarryTheirIdsAndOnlyThePrimaryOneDrivesThePointer) {
  TestStage h;
  auto root = h.start<Sprite>();
  // Large enough to lie under every finger used below, so no missing pointer event can be put down
  // to a miss.
  auto pad = box(*root, "pad", 0, 0, 640, 1120);
  std::vector<std::string> seen;
  // Touch events are heard on the stage, after bubbling, and pointer events on the pad. One shared
  // list thus shows how the two kinds interleave.
  for (auto type : {events::TOUCH_BEGIN, events::TOUCH_MOVE, events::TOUCH_END}) {
    h.stage().addEventListener(type, [&seen, type](Event& e) {
      auto& t = static_cast<TouchEvent&>(e);
      seen.push_back(std::string(type) + " " + std::to_string(t.touchPointID()) + (t.isPrimaryTouchPoint() ? " primary" : ""));
    });
  }
  for (auto type : {events::MOUSE_DOWN, events::MOUSE_MOVE, events::MOUSE_UP}) {
    pad->addEventListener(type, [&seen, type](Event&) { seen.push_back(std::string(type)); });
  }
  // Touch points are off until switched on: only pointer events.
  h.tap({100, 100});
  EXPECT_EQ(seen, (std::vector<std::string>{"mouseDown", "mouseUp"}));
  seen.clear();

  h.stage().setTouchPointInput(true);
  h.pinch({320, 560}, 100, 200);
  // In each phase finger 0 sends its touch event and then the matching pointer event, before
  // finger 1 is handled. Finger 1 sends touch events alone.
  EXPECT_EQ(seen, (std::vector<std::string>{"touchBegin 0 primary", "mouseDown", "touchBegin 1",
                                            "touchMove 0 primary", "mouseMove", "touchMove 1",
                                            "touchEnd 0 primary", "mouseUp", "touchEnd 1"}));
  EXPECT_TRUE(h.stage().input().touches().empty());
}

// The last argument of queueTouch marks a finger as made up. Being the first one down is not
// enough to make such a finger primary, so it sends touch events but never moves or presses the
// pointer.
TEST(TouchEvents, AMadeUpFingerIsNeverThePrimaryTouch) {
  TestStage h;
  auto root = h.start<Sprite>();
  auto pad = box(*root, "pad", 0, 0, 640, 1120);
  h.stage().setTouchPointInput(true);
  std::vector<std::string> seen;
  h.stage().addEventListener(events::TOUCH_BEGIN, [&seen](Event& e) {
    auto& t = static_cast<TouchEvent&>(e);
    seen.push_back("touchBegin " + std::to_string(t.touchPointID()) + (t.isPrimaryTouchPoint() ? " primary" : ""));
  });
  for (auto type : {events::MOUSE_DOWN, events::MOUSE_UP, events::CLICK}) {
    pad->addEventListener(type, [&seen, type](Event&) { seen.push_back(std::string(type)); });
  }
  using Phase = InputRouter::Phase;
  auto& in = h.stage().input();
  // A wheel's pinch over the pad: two made-up fingers press and lift, and nothing is clicked.
  in.queueTouch(Phase::Down, 1, {300, 500}, true);
  in.queueTouch(Phase::Down, 2, {340, 500}, true);
  h.step();
  in.queueTouch(Phase::Up, 1, {290, 500}, true);
  in.queueTouch(Phase::Up, 2, {350, 500}, true);
  h.step();
  // Presses and lifts over the pad would otherwise give mouseDown, mouseUp and click. The pointer
  // must also not be left pressed, which the next check covers.
  EXPECT_EQ(seen, (std::vector<std::string>{"touchBegin 1", "touchBegin 2"}));
  EXPECT_FALSE(in.pointerDown());
  seen.clear();
  // The mouse pressed while a made-up finger is down is still the primary touch.
  in.queueTouch(Phase::Down, 3, {300, 500}, true);
  // The flag is left out here, so this counts as a real press. It becomes primary although finger
  // 3 was queued ahead of it and is still down.
  in.queueTouch(Phase::Down, 0, {100, 100});
  h.step();
  in.queueTouch(Phase::Up, 0, {100, 100});
  in.queueTouch(Phase::Up, 3, {300, 500}, true);
  h.step();
  EXPECT_EQ(seen, (std::vector<std::string>{"touchBegin 3", "touchBegin 0 primary", "mouseDown", "mouseUp", "click"}));
  EXPECT_TRUE(in.touches().empty());
}

TEST(PointerEvents, InputQueuedByAHandlerWaitsForTheNextTickAndARemovedTargetIsSafe) {
  TestStage h;
  auto root = h.start<Sprite>();
  auto target = box(*root, "target", 0, 0);
  int downs = 0, ups = 0;
  target->addEventListener(events::MOUSE_DOWN, [&](Event&) {
    ++downs;
    // Queued while the press is being dispatched. It must stay pending when this step ends, or a
    // handler that keeps queuing input could hold a tick open.
    h.release({10, 10});
    root->removeChild(target.get());  // the event still bubbles along its original path
  });
  // Despite its name, ups counts the same mouseDown once it has bubbled to the root. It shows that
  // removing the target midway does not cut the path short.
  root->addEventListener(events::MOUSE_DOWN, [&](Event&) { ++ups; });
  h.press({10, 10});
  h.step();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(h.stage().input().pending(), 1u);
  // The second step delivers the release, which empties the queue and lifts the pointer even
  // though the pressed object has left the list.
  h.step();
  EXPECT_EQ(h.stage().input().pending(), 0u);
  EXPECT_FALSE(h.stage().input().pointerDown());
}

TEST(PointerEvents, AnEventHeldPastItsDispatchKeepsItsTargetAndCanMoveItsLocalPoint) {
  TestStage h;
  auto root = h.start<Sprite>();
  // Holds a copy, because the event handed to a listener is only a reference and is not the
  // listener's to keep.
  std::unique_ptr<PointerEvent> kept;
  {
    auto target = box(*root, "target", 100, 100);
    target->addEventListener(events::MOUSE_DOWN,
                             [&](Event& e) { kept = std::make_unique<PointerEvent>(static_cast<PointerEvent&>(e)); });
    h.press({110, 120});
    h.step();
    // Drops the root's hold on the target, and the end of the block drops the test's own. Reading
    // the name afterwards therefore depends on the copied event keeping its target alive.
    root->removeChildren();
  }
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->targetObject()->name(), "target");
  kept->setLocalPosition(5, 5);
  // The target stands at x = 100 with no parent, so local 5 gives 100 + 5 = 105.
  EXPECT_DOUBLE_EQ(kept->stageX(), 105);  // off the list now: only its own placement counts
}

}  // namespace

namespace {

// Suspended (frame rate 0), input reaches only what is shown above the game: never the game, nor
// the stage's own listeners.
TEST(SuspendedInput, OnlyTheOverlaysAboveTheDocumentRootTakeInput) {
  TestStage h;
  auto root = h.start<Sprite>();
  // Covers the whole play area, the overlay's place included, so any tap that leaks through to the
  // game is heard.
  auto gameButton = box(*root, "gameButton", 0, 0, 640, 1120);
  auto layer = std::make_shared<Sprite>();
  layer->setMouseEnabled(false);
  // Added straight to the stage after the document root, which puts it above the game and outside
  // it.
  h.stage().addChild(layer);
  EXPECT_FALSE(h.stage().overlayShown()) << "an empty layer shows nothing";
  auto video = box(*layer, "video", 100, 100, 200, 200);
  EXPECT_TRUE(h.stage().overlayShown());

  std::vector<std::string> heard;
  for (auto type : {events::MOUSE_DOWN, events::MOUSE_UP, events::CLICK, events::MOUSE_OVER}) {
    gameButton->addEventListener(type, [&heard, type](Event&) { heard.push_back("game " + std::string(type)); });
    video->addEventListener(type, [&heard, type](Event&) { heard.push_back("video " + std::string(type)); });
    // These would hear the video's events by bubbling, so their silence while suspended shows that
    // the stage's own listeners are left out.
    h.stage().addEventListener(type, [&heard, type](Event&) { heard.push_back("stage " + std::string(type)); });
  }
  Runtime::get().loop().setFrameRate(0);
  h.tap({150, 150});
  // The list also holds no mouseOver, though the pointer has just come onto the video: presses,
  // releases and clicks get through here, hover does not.
  EXPECT_EQ(heard, (std::vector<std::string>{"video mouseDown", "video mouseUp", "video click"}));
  heard.clear();
  h.tap({500, 900});  // the game's button beneath, outside the overlay
  EXPECT_TRUE(heard.empty()) << "dropped";

  Runtime::get().loop().setFrameRate(24);
  h.tap({500, 900});
  // The same point as the dropped tap. The mouseOver shows that the suspended tap left no hover
  // behind on the button, and the single set of presses shows that it was not replayed. The stage
  // hears each event again, after the game.
  EXPECT_EQ(heard, (std::vector<std::string>{"game mouseOver", "stage mouseOver", "game mouseDown", "stage mouseDown",
                                             "game mouseUp", "stage mouseUp", "game click", "stage click"}))
      << "running again, nothing held back from the suspension";
}

}  // namespace
