// The parts strip's scroller on the headless harness, with real pointer input through the tap
// registry: the movement threshold, coasting, the spring back to the ends, a press while it
// coasts, the stopped switch and the depth meter.
#include "puzzle/MyScroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "support/IdleScene.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/testing/Harness.h"

namespace {

using StripScene = kptest::IdleScene<>;

std::shared_ptr<rt::Shape> rect(double x, double y, double w, double h) {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(0xC8C8C8);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

// A 640-wide view (the mask, whose band also takes the strip's touches) over a strip container at (320, 800) whose content is `contentWidth` wide,
// starting at the view's left edge; a thumb on a 500-wide track below it.
class Strip : public ::testing::Test {
 protected:
  void build(double contentWidth) {
    main = std::make_unique<Main>();
    main->myClickManager = std::make_unique<MyClickManager>();
    scene = harness.start<StripScene>();
    mask = std::make_shared<rt::Sprite>();
    auto band = rect(0, 680, 640, 240);
    mask->addChild(band);
    scene->addChild(mask);
    box = std::make_shared<rt::Sprite>();
    box->setX(320);
    box->setY(800);
    auto area = rect(-320, -120, 640, 240);
    area->setName("_area");
    box->addChild(area);
    box->setHitArea(band);  // as the puzzle scene does: the band the mask shows
    scene->addChild(box);
    box->setMask(mask);
    track = std::make_shared<rt::Sprite>();
    track->addChild(rect(0, -8, 500, 16));
    track->setX(70);
    track->setY(980);
    scene->addChild(track);
    thumb = std::make_shared<rt::Sprite>();
    thumb->addChild(rect(-30, -10, 60, 20));
    thumb->setY(980);
    scene->addChild(thumb);

    scroll = std::make_unique<MyScrollHorizontal>(box);
    scroll->toUseDepthMeter(thumb.get(), track.get());
    scroll->_start();
    scroll->checkMySize();
    scroll->OrderDepth(1);
    content = std::make_shared<rt::MovieClip>();
    content->addChild(rect(0, -80, contentWidth, 160));
    ASSERT_TRUE(scroll->_entry_free(content, 160, -320, 11));
    scroll->OrderDepth(1);
    stepper = scene->addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { scroll->play_loop(); });
  }
  ~Strip() override {
    if (scroll) scroll->_remove();
    scroll.reset();
    scene.reset();
    main.reset();
  }
  double x() const { return box->x(); }
  // The registry hands the press on 1 ms after the frame that delivers it.
  void pressAt(double px) {
    harness.press({px, 800});
    harness.step();
    harness.advanceMs(2);
  }
  void moveTo(double px) {
    harness.move({px, 800});
    harness.step();
  }
  void releaseAt(double px) {
    harness.release({px, 800});
    harness.step();
  }

  rt::Harness harness;
  std::unique_ptr<Main> main;
  std::shared_ptr<StripScene> scene;
  std::shared_ptr<rt::Sprite> mask, box, track, thumb;
  std::shared_ptr<rt::MovieClip> content;
  std::unique_ptr<MyScrollHorizontal> scroll;
  rt::ListenerId stepper = 0;
};

TEST_F(Strip, TheRangeShowsTheContentBetweenItsEndsAndTheMeterFollows) {
  build(1600);
  EXPECT_EQ(scroll->MAX_X, 320);  // the content's left end on the mask's left edge
  EXPECT_EQ(scroll->MIN_X, 640 - 1280);  // its right end on the right edge
  EXPECT_EQ(x(), 320);
  EXPECT_EQ(scroll->ownerScene(), scene.get());
  harness.step();
  const DepthManagerHorizontal& meter = *scroll->depthMeter();
  EXPECT_EQ(meter.minX(), 100);
  EXPECT_EQ(meter.maxX(), 540);
  EXPECT_DOUBLE_EQ(thumb->x(), 100);  // at the track's left end while the start shows
  scroll->OrderDepth(0);
  harness.step();
  EXPECT_DOUBLE_EQ(thumb->x(), 540);
}

TEST_F(Strip, APressMovesTheContentOnlyPastTenUnitsAndThenByTheWholeDistance) {
  build(1600);
  scroll->OrderDepth(0.5);
  const double start = x();
  pressAt(400);
  moveTo(390);
  moveTo(390.5);  // 9.5 units: still a press
  EXPECT_EQ(x(), start);
  EXPECT_EQ(scroll->touchState(), 1);
  moveTo(389);  // 11 units: the content jumps by all of them
  EXPECT_EQ(x(), start - 11);
  EXPECT_EQ(scroll->touchState(), 3);
  moveTo(370);
  EXPECT_EQ(x(), start - 30);
  EXPECT_EQ(scroll->loop_ovement_y(), -19);
  moveTo(370);  // holding still: no velocity left
  EXPECT_EQ(scroll->loop_ovement_y(), 0);
  releaseAt(370);
  harness.step(3);
  EXPECT_EQ(x(), start - 30);
}

TEST_F(Strip, ReleasedWhileMovingItCoastsAndStopsUnderTwoTenths) {
  build(3000);
  scroll->OrderDepth(0.5);
  pressAt(200);
  moveTo(215);
  moveTo(235);  // the last step: 20 units to the right
  const double released = x();
  releaseAt(235);  // this frame already coasts once
  std::vector<double> steps{x() - released};
  for (int i = 0; i < 80; ++i) {
    const double before = x();
    harness.step();
    steps.push_back(x() - before);
  }
  EXPECT_NEAR(steps[0], 18.4, 1e-9);
  EXPECT_NEAR(steps[1], 16.928, 1e-9);
  // It stops in the first frame whose velocity after the friction is under 0.2, without moving.
  double v = 20;
  std::size_t last = 0;
  while (v * 0.92 >= 0.2) {
    v *= 0.92;
    ++last;
  }
  ASSERT_LT(last, steps.size());
  EXPECT_GT(steps[last - 1], 0.2);
  EXPECT_EQ(steps[last], 0);
  EXPECT_EQ(scroll->loop_ovement_y(), 0);
}

TEST_F(Strip, PulledPastAnEndItSpringsBack) {
  build(1600);
  // Dragged 40 units right of the content's start, held still, released.
  pressAt(200);
  moveTo(240);
  moveTo(240);
  releaseAt(240);
  EXPECT_EQ(scroll->springState(), 0);  // a slow step under 1 unit leaves no spring state
  for (int i = 0; i < 200 && scroll->loop_ovement_y() != 0; ++i) harness.step();
  const double rest = x() - scroll->MAX_X;
  EXPECT_GT(rest, 0);
  EXPECT_LT(rest, 1.74);
  harness.step(5);
  EXPECT_EQ(x() - scroll->MAX_X, rest);

  // Flicked past the end: a spring of an eighth of the overshoot, snapping exactly onto the end.
  scroll->OrderDepth(1);
  pressAt(200);
  moveTo(215);
  moveTo(235);
  releaseAt(235);
  for (int i = 0; i < 200 && scroll->loop_ovement_y() != 0; ++i) harness.step();
  EXPECT_EQ(x(), scroll->MAX_X);
}

TEST_F(Strip, APressStopsTheCoastingEvenWhenTheStripIsStopped) {
  build(3000);
  scroll->OrderDepth(0.5);
  pressAt(200);
  moveTo(215);
  moveTo(235);
  releaseAt(235);
  ASSERT_NE(scroll->loop_ovement_y(), 0);
  scroll->_stop();
  pressAt(300);
  EXPECT_EQ(scroll->loop_ovement_y(), 0);
  // Stopped: drags move nothing and the meter stays.
  const double at = x(), thumbAt = thumb->x();
  moveTo(250);
  moveTo(200);
  releaseAt(200);
  harness.step(3);
  EXPECT_EQ(x(), at);
  EXPECT_EQ(thumb->x(), thumbAt);
}

TEST_F(Strip, ContentNarrowerThanTheViewDoesNotScroll) {
  build(300);
  EXPECT_EQ(scroll->MIN_X, scroll->MAX_X);
  EXPECT_EQ(scroll->distance(), 0);
  pressAt(300);
  moveTo(200);
  moveTo(150);
  releaseAt(150);
  harness.step(40);
  EXPECT_EQ(x(), scroll->MAX_X);
  EXPECT_DOUBLE_EQ(thumb->x(), scroll->depthMeter()->minX());  // an empty range shows the start
}

}  // namespace
