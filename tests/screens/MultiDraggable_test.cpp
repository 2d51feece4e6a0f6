// The pan and zoom controller on a small fixture: a ground that catches every touch (the event
// source) and a plain rectangle on it (the target), stepped once per frame from the frame event
// as the gallery steps it, with scripted touches on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "runtime/core/Event.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/testing/Harness.h"
#include "screens/MatrixHelper.h"
#include "screens/MyMultiDraggable.h"

namespace {

// The controller's own easing run from 0 to 1 over ten frames, so the expected fling follows the
// same curve. At i = 10 it is exactly 1 and the full distance has been covered.
double ease(int i) { return MultiDraggable::easeCircOut(i, 0, 1, 10); }

// Fixture for the pan tests. The harness and the ground last for the whole test, while make()
// swaps the target and its controller. Input only queues up what happened; the controller acts on
// it when harness.step() fires the frame event and with it play_loop(), so the number of steps
// between touches is part of each gesture.
class Pan : public ::testing::Test {
 public:
  // A target of w x h units with its top-left corner at (x, y), at scale 1, replacing the last.
  void make(double w, double h, double x, double y, bool gallery = true) {
    // The ground and its frame listener are made once. The listener reads ctl at each frame, so it
    // serves whichever controller is current; adding one per make() would step the controller
    // several times a frame.
    if (!root) {
      root = harness.start<rt::Sprite>();
      auto& g = *root->graphics();
      g.beginFill(0x2EA8D8);
      // Reaches from -400 to 1040 across and to 1520 down, well past the view area of -120 to 760
      // by -100 to 1220, so fingers spread far apart still land on it.
      g.drawRect(-400, -400, 1440, 1920);
      g.endFill();
      root->addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) {
        if (ctl) ctl->play_loop();
      });
    }
    // The old controller is detached first, because the ground it listens to outlives it and would
    // go on delivering touches for a target that is gone.
    if (ctl) ctl->_remove();
    if (target) root->removeChild(target.get());
    target = std::make_shared<rt::Sprite>();
    target->graphics()->beginFill(0xF6E3B4);
    target->graphics()->drawRect(0, 0, w, h);
    target->graphics()->endFill();
    target->setX(x);
    target->setY(y);
    root->addChild(target);
    ctl = std::make_unique<MyMultiDraggable>(target, root.get());
    if (gallery) {
      // The first pair bounds the scale at rest, the second the scale during a pinch. Between 2
      // and 3 a pinch may overshoot and has to return; at the low end both are 0.25, so there is
      // nothing to return from.
      ctl->setScaleLimit(0.25, 2);
      ctl->setScaleLimitOver(0.25, 3);
    }
    ctl->_start();
  }

  rt::Point pos() const { return {target->x(), target->y()}; }
  double scale() const { return target->scaleY(); }
  // The edges turn the target's own rectangle into ground units. A 300 wide target at x = 170 and
  // scale 2 has its right edge at 170 + 600 = 770.
  double left() const { return target->x() + ctl->objectRect().x * target->scaleX(); }
  double right() const { return target->x() + ctl->objectRect().right() * target->scaleX(); }
  double top() const { return target->y() + ctl->objectRect().y * target->scaleY(); }
  double bottom() const { return target->y() + ctl->objectRect().bottom() * target->scaleY(); }

  // Press at `from`, then one move a frame by `by`, `moves` times.
  rt::Point dragSteps(rt::Point from, rt::Point by, int moves, int id = 0) {
    // The press gets a frame of its own, so a drag of n moves takes n + 1 frames. The finger is
    // still down on return, and the returned point is where the caller should lift it.
    harness.press(from, id);
    harness.step();
    rt::Point at = from;
    for (int i = 0; i < moves; ++i) {
      at = at + by;
      harness.move(at, id);
      harness.step();
    }
    return at;
  }
  // Two fingers on a horizontal line about c, half-distance from h0 to h1 in `frames` steps;
  // both moves of a frame are delivered in that frame.
  void spread(rt::Point c, double h0, double h1, int frames, bool lift = true) {
    // Both fingers go down before the step, so the controller meets them in one frame as a pinch
    // and not as a pan followed by a pinch.
    harness.press({c.x - h0, c.y}, 1);
    harness.press({c.x + h0, c.y}, 2);
    harness.step();
    for (int i = 1; i <= frames; ++i) {
      // The distance between the fingers changes by twice the change in half-distance. From 100 to
      // 110 in 10 frames is 1 a frame for each finger, hence 2 for the pinch.
      const double hh = h0 + (h1 - h0) * i / frames;
      harness.move({c.x - hh, c.y}, 1);
      harness.move({c.x + hh, c.y}, 2);
      harness.step();
    }
    if (lift) {
      harness.release({c.x - h1, c.y}, 1);
      harness.release({c.x + h1, c.y}, 2);
      harness.step();
    }
  }
  // The default of 40 frames outlasts a ten-frame fling, the three-frame scale return and the
  // bounds return after it.
  void settle(int frames = 40) { harness.step(frames); }

  // The order matters at the end of a test: members are destroyed from the last to the first, so
  // the controller goes before the target and the root it works on, and the harness goes last.
  rt::Harness harness;
  std::shared_ptr<rt::Sprite> root;
  std::shared_ptr<rt::Sprite> target;
  std::unique_ptr<MyMultiDraggable> ctl;
};

TEST(MatrixHelperTest, APanIsTheFirstFingersTranslationAndTwoFingersGiveNone) {
  // The points are a finger's previous and current position, then the same for the second finger.
  // The result is current minus previous: (40 - 10, 10 - 20) = (30, -10).
  const auto t = MatrixHelper::deltaMatrixArray({{10, 20}, {40, 10}, std::nullopt, std::nullopt}, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, rt::Matrix::translation(30, -10));
  EXPECT_EQ(MatrixHelper::slideMatrix({0, 0}, {10, 20}, 0.5), rt::Matrix::translation(5, 10));
  EXPECT_FALSE(MatrixHelper::deltaMatrixArray({{0, 0}, {1, 1}, rt::Point{5, 5}, rt::Point{6, 6}}, 1));
  EXPECT_DOUBLE_EQ(MultiDraggable::easeCircOut(10, 0, 1, 10), 1);
  EXPECT_DOUBLE_EQ(MultiDraggable::easeCircOut(30, 0, 1, 10), 1) << "t is held to d";
  EXPECT_DOUBLE_EQ(MultiDraggable::easeCircOut(0, 2, 1, 10), 2);
}

// The distance counts from the touch-down point and not from move to move. The three positions lie
// about 8.6, 8.2 and 7.6 units from the start, and no pan may begin although the finger keeps
// wandering.
TEST_F(Pan, MovesUnderTenUnitsNeverPanAndGiveNoFling) {
  make(300, 300, 170, 400);
  const rt::Point p0 = pos();
  harness.press({320, 560});
  harness.step();
  for (const rt::Point p : {rt::Point{327, 565}, rt::Point{322, 568}, rt::Point{313, 563}}) {
    harness.move(p);
    harness.step();
    EXPECT_EQ(pos(), p0) << "within 10 units of the touch-down point";
  }
  harness.release({313, 563});
  settle(15);
  EXPECT_EQ(pos(), p0);
  EXPECT_FALSE(ctl->isMove());
}

TEST_F(Pan, ALongDragTrailsTheFingerByAFrameAndCatchesUpWhenItRests) {
  make(300, 300, 170, 400);
  const rt::Point p0 = pos();
  harness.press({200, 500});
  harness.step();
  std::vector<double> moved;
  rt::Point at{200, 500};
  // Each move is 12 units on both axes, about 17 along the diagonal, so the first one already
  // passes the pan threshold. The list keeps the leftward travel after each frame.
  for (int i = 0; i < 14; ++i) {
    at = at + rt::Point{-12, -12};
    harness.move(at);
    harness.step();
    moved.push_back(p0.x - target->x());
  }
  EXPECT_EQ(moved[0], 12) << "the first two positions apply in their own frame";
  EXPECT_EQ(moved[1], 24);
  EXPECT_EQ(moved[2], 24) << "the third waits for the delay";
  for (std::size_t i = 3; i < moved.size(); ++i) {
    EXPECT_LT(moved[i], 12.0 * (i + 1)) << "trails the finger, frame " << i;
    EXPECT_LE(moved[i] - moved[i - 1], 12) << "at most one position a frame";
  }
  // With no new moves arriving, the waiting positions are used up one by one and the target ends
  // on the full 14 * 12 = 168 units.
  harness.step(6);  // the finger rests where it is
  EXPECT_EQ(pos().x, p0.x - 14 * 12);
  EXPECT_EQ(pos().y, p0.y - 14 * 12);
}

// Six moves of -15 bring the target to -90. The last two frame movements add up to -30, which is
// the fling's whole distance, so it comes to rest at -120 from the start on both axes.
TEST_F(Pan, AQuickLiftFlingsByTheLastTwoFrameMovementsOverTenEasedFrames) {
  make(300, 300, 170, 400);
  const rt::Point p0 = pos();
  const rt::Point at = dragSteps({300, 600}, {-15, -15}, 6);
  harness.release(at);
  harness.step();  // the last position applies and the gesture ends in this frame
  const rt::Point rest = p0 + rt::Point{-90, -90};
  ASSERT_EQ(pos(), rest);
  for (int i = 1; i <= 10; ++i) {
    harness.step();
    EXPECT_NEAR(target->x(), rest.x - 30 * ease(i), 1e-9) << "fling frame " << i;
    EXPECT_NEAR(target->y(), rest.y - 30 * ease(i), 1e-9) << "fling frame " << i;
  }
  settle(5);
  EXPECT_EQ(pos(), (rest + rt::Point{-30, -30}));
}

// The first two cases end where the drag leaves them: 170 - 6 * 15 = 80. Unbounded, the third
// would go to -20 - 180 - 60 = -260, but it must come to rest on the view area's left edge at
// -120.
TEST_F(Pan, NoFlingAfterARestOrAnAxisAlignedDragAndAFlingIsHeldToTheViewArea) {
  struct Case {
    const char* what;
    rt::Point by;
    int restFrames;  // between the last move and the lift
    double x0;       // the target's left edge at the start
    double expectX;  // where it rests in the end
  };
  const Case cases[] = {
      {"lifted 3 frames after the last move", {-15, -15}, 3, 170, 80},
      {"a horizontal drag records no movement", {-15, 0}, 0, 170, 80},
      {"a fling past the left edge of the view area stops on it", {-30, -10}, 0, -20, -120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    make(300, 300, c.x0, 400);
    const rt::Point at = dragSteps({300, 600}, c.by, 6);
    harness.step(c.restFrames);
    harness.release(at);
    settle(20);
    EXPECT_EQ(target->x(), c.expectX);
  }
}

// The threshold applies from frame to frame and is not summed: the fingers part by 20 units in
// all, yet no single frame exceeds 2.
TEST_F(Pan, APinchChangeOfTwoUnitsOrLessNeverZooms) {
  make(300, 300, 170, 400);
  spread({320, 560}, 100, 110, 10, false);  // each frame: the distance grows by 2
  EXPECT_EQ(scale(), 1);
  EXPECT_FALSE(ctl->isZoom());
  for (int i = 1; i <= 4; ++i) {  // by 3 a frame
    harness.move({320 - 110 - 1.5 * i, 560}, 1);
    harness.move({320 + 110 + 1.5 * i, 560}, 2);
    harness.step();
  }
  EXPECT_GT(scale(), 1);
  // Each frame multiplies the scale by 1 + 3 / 100 * 0.5 = 1.015, and four frames give about
  // 1.061. The fingers are still down from the spread above, so these moves go on with the same
  // pinch.
  EXPECT_NEAR(scale(), std::pow(1 + 3.0 / 100 * 0.5, 4), 1e-9);
}

TEST_F(Pan, APinchStaysWithinItsLimitsAndAReleaseAtThreeReturnsToTwo) {
  make(300, 300, 170, 400);
  spread({320, 560}, 40, 20, 10, false);
  // The half-distance shrinks by 2 a frame, the distance by 4, so the factor is 1 - 4 / 100 * 0.5
  // = 0.98. Ten steps give nine factors because the first one does not count.
  EXPECT_NEAR(scale(), std::pow(0.98, 9), 1e-9) << "a closing pinch, from its second step";
  harness.release({300, 560}, 1);
  harness.release({340, 560}, 2);
  settle(30);
  // The distance grows by about 24.7 units a frame, a factor near 1.12, which over 30 frames would
  // go far beyond 3 if it were not held.
  spread({320, 560}, 30, 400, 30, false);
  EXPECT_EQ(scale(), 3) << "held at the highest pinch scale";
  // The content under the pinch centre stays under it.
  const rt::Point under = target->matrix().inverted().transformPoint({320, 560});
  harness.release({-80, 560}, 1);
  harness.release({720, 560}, 2);
  harness.step();
  // The release frame only starts the return. The next frame covers three quarters of the way from
  // 3 to 2, and the one after it arrives.
  EXPECT_EQ(scale(), 3);
  EXPECT_TRUE(ctl->returningScale());
  harness.step();
  EXPECT_DOUBLE_EQ(scale(), 2.25);
  harness.step();
  EXPECT_EQ(scale(), 2);
  EXPECT_TRUE(ctl->returningScale());
  const rt::Point at2 = target->matrix().transformPoint(under);
  EXPECT_NEAR(at2.x, 320, 1e-9);
  EXPECT_NEAR(at2.y, 560, 1e-9);
  harness.step();
  EXPECT_FALSE(ctl->returningScale()) << "the third frame ends the return and begins the bounds return";
  settle(15);
  EXPECT_EQ(scale(), 2);
  EXPECT_GE(left(), -120);
  EXPECT_LE(right(), 760);

  // Starts from scale 2 with a factor of about 0.9 a frame, enough to fall below 0.25 if nothing
  // stopped it.
  spread({320, 560}, 300, 10, 30);
  EXPECT_EQ(scale(), 0.25) << "never below the lowest pinch scale";
  settle(15);
  EXPECT_EQ(scale(), 0.25) << "the lowest rest scale too: no return";
}

TEST_F(Pan, AWideTargetCoversTheViewAreaAndANarrowOneStaysInsideAfterAnyGesture) {
  struct Gesture {
    const char* what;
    // A plain function pointer that is handed the fixture, so the lambdas capture nothing and the
    // same gesture can run on both targets.
    void (*run)(Pan&);
  };
  const Gesture gestures[] = {
      {"a fling up and left", [](Pan& t) { t.harness.release(t.dragSteps({500, 900}, {-40, -45}, 8)); }},
      {"a drag down and right, rested", [](Pan& t) {
         const rt::Point at = t.dragSteps({100, 100}, {50, 60}, 10);
         // The rest before the lift keeps a fling out of this case, so that it exercises the
         // return to the bounds after a plain drag.
         t.harness.step(4);
         t.harness.release(at);
       }},
      {"a pinch out past the highest scale", [](Pan& t) { t.spread({600, 1100}, 20, 300, 20); }},
      {"a pinch in to the lowest", [](Pan& t) { t.spread({100, 200}, 300, 10, 20); }},
  };
  for (const bool wide : {true, false}) {
    for (const auto& g : gestures) {
      SCOPED_TRACE(std::string(wide ? "wide: " : "narrow: ") + g.what);
      if (wide) {
        make(1400, 2000, -300, -300);
      } else {
        make(400, 500, 120, 300);
      }
      g.run(*this);
      settle(40);
      const double w = right() - left(), h = bottom() - top();
      // The rule is chosen by the size after the gesture, not by the target's starting size: 1400
      // units at scale 0.25 are 350, which no longer covers the 880 of the view area and must then
      // lie inside it.
      if (w > 880) {
        EXPECT_LE(left(), -120);
        EXPECT_GE(right(), 760);
      } else {
        EXPECT_GE(left(), -120);
        EXPECT_LE(right(), 760);
      }
      if (h > 1320) {
        EXPECT_LE(top(), -100);
        EXPECT_GE(bottom(), 1220);
      } else {
        EXPECT_GE(top(), -100);
        EXPECT_LE(bottom(), 1220);
      }
      EXPECT_GE(scale(), 0.25);
      EXPECT_LE(scale(), 2);
    }
  }
}

TEST_F(Pan, LiftingOneOfTwoFingersEndsTheGesture) {
  make(300, 300, 170, 400);
  spread({320, 560}, 60, 90, 6, false);
  // The fingers ended 90 units either side of 320, so this lifts the left one at 230. The right
  // one at 410 stays down but must drop out of the touch list as well.
  harness.release({230, 560}, 1);
  harness.step();
  settle(20);
  EXPECT_TRUE(ctl->touchList().empty());
  const rt::Point p = pos();
  const double s = scale();
  for (int i = 1; i <= 6; ++i) {
    harness.move({410.0 + 30 * i, 560.0 + 30 * i}, 2);
    harness.step();
  }
  EXPECT_EQ(pos(), p) << "the finger still down does nothing";
  EXPECT_EQ(scale(), s);
  harness.release({590, 740}, 2);
  harness.step();
}

TEST_F(Pan, ATouchDuringTheScaleReturnIsIgnored) {
  make(300, 300, 170, 400);
  spread({320, 560}, 30, 400, 30);
  // spread() lifts both fingers and steps one frame, which is the frame that begins the scale
  // return, so the press below falls in the middle of it.
  ASSERT_TRUE(ctl->returningScale());
  harness.press({320, 300}, 3);
  harness.step();
  EXPECT_TRUE(ctl->touchList().empty());
  settle(20);
  const rt::Point p = pos();
  // The return is over by now, but a touch refused at its press stays refused: its later moves
  // must not turn into a pan.
  for (int i = 1; i <= 4; ++i) {
    harness.move({320.0 + 20 * i, 300.0 + 20 * i}, 3);
    harness.step();
  }
  EXPECT_EQ(pos(), p);
  harness.release({400, 380}, 3);
  harness.step();
}

TEST_F(Pan, NothingReachesARemovedController) {
  make(300, 300, 170, 400);
  // The controller object is kept, so the frame listener goes on calling play_loop() on it, and
  // the gestures and the owner's calls below must all leave the target alone.
  ctl->_remove();
  EXPECT_EQ(ctl->eventTarget(), nullptr);
  const rt::Point p0 = pos();
  harness.release(dragSteps({300, 600}, {-20, -20}, 6));
  spread({320, 560}, 30, 200, 10);
  harness.leave();
  settle(20);
  EXPECT_EQ(pos(), p0);
  EXPECT_EQ(scale(), 1);
  EXPECT_TRUE(ctl->touchList().empty());
  ctl->setScale(2, 2);
  ctl->slide(10, 10);
  ctl->fix();
  EXPECT_EQ(scale(), 1);
}

TEST_F(Pan, ATouchThatEndsWhileStoppedLeavesTheTouchList) {
  make(300, 300, 170, 400);
  // A press made while stopped must not linger in the list. If it did, the single finger after
  // _start() would be taken for the second of a pair.
  ctl->_stop();
  harness.press({300, 600});
  harness.step();
  harness.release({300, 600});
  harness.step();
  EXPECT_TRUE(ctl->touchList().empty());
  ctl->_start();
  const rt::Point p0 = pos();
  harness.release(dragSteps({300, 600}, {-15, -20}, 2));
  // The position is read in the release frame, which applies the last move. Two moves of (-15,
  // -20) give (-30, -40) before a fling could add to it.
  harness.step();
  EXPECT_EQ(pos(), (p0 + rt::Point{-30, -40})) << "a pan, not a pinch about the stale touch";
  EXPECT_EQ(scale(), 1);
}

TEST_F(Pan, ThePointerLeavingTheWindowEndsTheGesture) {
  make(300, 300, 170, 400);
  dragSteps({300, 600}, {-15, -15}, 3);
  // No release is sent: leaving has to end the gesture by itself. The later move then belongs to
  // no touch, and the target must stay where it settled.
  harness.leave();
  harness.step();
  EXPECT_TRUE(ctl->touchList().empty());
  settle(10);
  const rt::Point p = pos();
  harness.move({200, 500});
  harness.step(3);
  EXPECT_EQ(pos(), p);
}

TEST_F(Pan, TheOwnersMovesScaleAboutTheirPointAndClampAtOnce) {
  make(300, 300, 170, 400);
  const rt::Point under = target->matrix().inverted().transformPoint({320, 480});
  // The scale is changed about (320, 480), which is not the middle of the view area at (320, 560).
  // No frame is stepped in this test, so setScale, slide and fix have to take effect within the
  // call.
  ctl->setScale(2, 2);
  const rt::Point at = target->matrix().transformPoint(under);
  EXPECT_NEAR(at.x, 320, 1e-9);
  EXPECT_NEAR(at.y, 480, 1e-9);
  ctl->slide(-1000, 0);
  ctl->fix();
  EXPECT_EQ(left(), -120) << "600 wide, inside the 880 of the view area";
  ctl->slide(0, 5000);
  ctl->fix();
  EXPECT_EQ(bottom(), 1220);
  EXPECT_FALSE(ctl->isMove()) << "the owner's moves are not the controller's";
}

}  // namespace
