// The stage boxes and stars of the stage select, made by the art library as the panels make them:
// what each state shows, the drop-in step by step against its tables, the final box's reveal, and
// a box whose picture the library lacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SelectWorld.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/TextField.h"
#include "screens/HakoMC.h"
#include "screens/HakoMC31.h"
#include "screens/SelectStar.h"

namespace {

// Fixture for one box at a time. place() hangs the box under the scene root with the name "box",
// and the path helpers put "box." before the part they are asked for, so a test that placed two
// boxes could not tell them apart by path.
class HakoMCTest : public SelectWorld {
 protected:
  // T has to be the class the art library makes for that symbol, since the test calls its methods
  // directly. The position is set before the box joins the root, and it is the resting place that
  // the drop-in offsets are measured from.
  template <class T>
  std::shared_ptr<T> place(const char* symbol, double x, double y) {
    auto box = rt::ArtLibrary::get().createAs<T>(symbol);
    box->setName("box");
    box->setX(x);
    box->setY(y);
    root->addChild(box);
    return box;
  }
  // A path that leads nowhere counts as hidden, so a false answer alone does not prove that the
  // part exists.
  bool shows(const char* path) const {
    const rt::DisplayObject* obj = harness.find(std::string("box.") + path);
    return obj != nullptr && obj->visible();
  }
  // Searches the children for the first bitmap instead of taking a fixed index, because the holder
  // may keep other content in front of the picture. Null means no such holder or no bitmap in it.
  std::shared_ptr<rt::BitmapData> pictureOf(const char* path) const {
    auto* holder = dynamic_cast<rt::DisplayObjectContainer*>(harness.find(std::string("box.") + path));
    if (!holder) return nullptr;
    for (int i = 0; i < holder->numChildren(); ++i) {
      if (auto* b = dynamic_cast<rt::Bitmap*>(holder->getChildAt(i))) return b->bitmapData();
    }
    return nullptr;
  }
  int stampFrame() const { return dynamic_cast<rt::MovieClip*>(harness.find("box.clear_mc"))->currentFrame(); }
  // Expected pictures come from the same store the boxes draw on. The comparisons are between
  // shared pointers, so they ask for the very same picture object and not for equal pixels.
  BitmapDataMaster& bmp() { return *main->bitmapDataMaster; }
};

// One box goes through all the states without being made anew, so each _init must also take back
// the marks of the state before. Going from 100 to 0, for instance, has to hide the padlock as
// well as show the badge.
TEST_F(HakoMCTest, EachStateShowsItsPictureAndMarks) {
  struct Case {
    int state;
    int picture;  // hako_W_S_n
    bool padlock, badge, stamp;
  };
  const std::vector<Case> cases = {
      {100, 1, true, false, false},  // locked: the padlock of its key kind
      {0, 2, false, true, false},    // unlocked and new: the NEW badge
      {1, 2, false, false, false},   // opened
      {2, 2, false, false, false},   // started
      {3, 2, false, false, true},    // cleared: the stamp at rest
  };
  auto box = place<HakoMC>("HakoMC", 200, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state));
    box->_init(2, 4, c.state);
    EXPECT_EQ(pictureOf("hako_mc"), bmp().getHako(2, 4, c.picture));
    EXPECT_EQ(shows("kagi_mc"), c.padlock);
    EXPECT_EQ(shows("new_mc"), c.badge);
    EXPECT_EQ(shows("clear_mc"), c.stamp);
    auto* stamp = dynamic_cast<rt::MovieClip*>(harness.find("box.clear_mc"));
    EXPECT_EQ(stamp->currentFrame(), c.stamp ? stamp->totalFrames() : 2) << "the stamp waits on frame 2";
    EXPECT_FALSE(stamp->isPlaying());
  }
  // The cases end on the cleared state, so the box is locked again before its padlock is read.
  // Column 5 of the stage data holds the key kind as text, hence the conversion.
  box->_init(2, 4, 100);
  const int kind = std::stoi(main->_tables->getStageData(2, 4, 5));
  EXPECT_EQ(pictureOf("kagi_mc"), bmp().getZyoMae(kind)) << "the padlock of its unlock kind";
  // The box picture stands on its bottom centre.
  auto* pic = dynamic_cast<rt::Bitmap*>(harness.findAs<rt::DisplayObjectContainer>("box.hako_mc")->getChildAt(1));
  ASSERT_NE(pic, nullptr);
  // A picture 120 wide and 90 high would be placed at (-60, -90). Its bottom edge then lies on the
  // holder's origin and stays there when the holder is scaled in y.
  EXPECT_DOUBLE_EQ(pic->x(), -pic->bitmapData()->width() / 2.0);
  EXPECT_DOUBLE_EQ(pic->y(), -pic->bitmapData()->height());
  // The marks never take a tap from the box.
  for (const char* part : {"kagi_mc", "new_mc", "clear_mc"}) {
    // Both flags must be off: with mouseEnabled alone cleared, a child of the mark could still
    // receive the tap.
    auto* clip = harness.findAs<rt::MovieClip>(std::string("box.") + part);
    EXPECT_FALSE(clip->mouseEnabled() || clip->mouseChildren()) << part;
  }
  box->_remove();
}

// The reveal flag matters only in the locked state: 100 with 0 hides the picture and the padlocks,
// while 3 with 0 still shows the cleared box. The picture number in the hidden row is not
// compared.
TEST_F(HakoMCTest, FinalBoxHidesUntilRevealed) {
  struct Case {
    int state, revealed;
    bool picture;
    int pictureNo;
    bool padlocks, badge, stamp;
  };
  const std::vector<Case> cases = {
      {100, 0, false, 1, false, false, false},  // before all 30 are cleared: only its other content
      {100, 1, true, 1, true, false, false},    // revealed, locked: three padlocks
      {0, 1, true, 2, false, true, false},
      {1, 1, true, 2, false, false, false},
      {3, 1, true, 2, false, false, true},
      {3, 0, true, 2, false, false, true},
  };
  auto box = place<HakoMC31>("HakoMC31", 320, 526);
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " revealed " + std::to_string(c.revealed));
    box->_init(7, 1, c.state, c.revealed);
    EXPECT_EQ(shows("hako_mc"), c.picture);
    if (c.picture) {
      EXPECT_EQ(pictureOf("hako_mc"), bmp().getHako(7, 1, c.pictureNo));
    }
    for (const char* lock : {"kagi_mc_1", "kagi_mc_2", "kagi_mc_3"}) EXPECT_EQ(shows(lock), c.padlocks) << lock;
    EXPECT_EQ(shows("new_mc"), c.badge);
    EXPECT_EQ(shows("clear_mc"), c.stamp);
    EXPECT_TRUE(shows("kansei_do")) << "the count always shows";
  }
  // Locks the box again after the cleared rows. Here the padlocks do not follow the stage table:
  // clip n carries the picture of kind n.
  box->_init(7, 1, 100, 1);
  for (int kind = 1; kind <= 3; ++kind) {
    EXPECT_EQ(pictureOf(("kagi_mc_" + std::to_string(kind)).c_str()), bmp().getZyoMae(kind));
  }
  // The stamp keeps its frame.
  auto* stamp = harness.findAs<rt::MovieClip>("box.clear_mc");
  // Frame 5 is an arbitrary mark. A plain box puts its stamp back on frame 2 when locked, whereas
  // this one must leave it where it was.
  stamp->gotoAndStop(5);
  box->_init(7, 1, 100, 1);
  EXPECT_EQ(stamp->currentFrame(), 5);
  box->_remove();
}

// _is_stat() is followed through its three values: 0 idle, 1 dropping, 2 landed. _loop() is one
// frame's step and has no effect on the position until _start() has been called.
TEST_F(HakoMCTest, DropInFollowsTheStepTables) {
  auto box = place<HakoMC>("HakoMC", 200, 400);
  box->_init(1, 1, 0);
  box->_reset();
  EXPECT_FALSE(box->visible());
  EXPECT_EQ(box->_is_stat(), 0);
  box->_loop();
  EXPECT_DOUBLE_EQ(box->y(), 400) << "an idle box does not move";

  // The screen starts it and steps it in the same frame, then once a frame.
  box->_start();
  EXPECT_TRUE(box->visible());
  struct Step {
    double dy, alpha, scaleY;
  };
  // Offsets from the resting height, with y growing downwards. The box falls from 34 above, sinks
  // 4.5 below while squashed to 0.92, springs to 3 above stretched to 1.05, and is at rest from
  // row 8. The last rows change nothing visible but still count as dropping.
  const std::vector<Step> trace = {{-34, 0.47, 1},  {-29.75, 0.53, 1}, {-25.5, 0.6, 1},   {-12.75, 0.8, 1},
                                   {0, 1, 1},       {4.5, 1, 0.92},    {-3, 1, 1.05},     {-1.5, 1, 1.025},
                                   {0, 1, 1},       {0, 1, 1},         {0, 1, 1}};
  for (std::size_t i = 0; i < trace.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    box->_loop();
    // Heights are taken from the resting 400 and not from the previous frame: frame 5 expects
    // 404.5 and frame 6 expects 397.
    EXPECT_DOUBLE_EQ(box->y(), 400 + trace[i].dy);
    EXPECT_DOUBLE_EQ(box->alpha(), trace[i].alpha);
    EXPECT_DOUBLE_EQ(box->scaleY(), trace[i].scaleY);
    EXPECT_EQ(box->_is_stat(), i + 1 < trace.size() ? 1 : 2) << "landed 10 frames after the start frame";
  }
  box->_loop();
  EXPECT_DOUBLE_EQ(box->y(), 400) << "a landed box keeps its last step";
  EXPECT_EQ(box->_is_stat(), 2);

  // A second drop-in starts again from the same resting height.
  box->_start();
  // The first step gives 400 - 34 again, and no _reset() is needed between two drop-ins.
  box->_loop();
  EXPECT_DOUBLE_EQ(box->y(), 366);
}

// Fifteen positions in three rows of five, counted from 1. Position 8 is row 2, column 3, so it
// waits 2 * 3 + 2 * 1 = 8 frames; neighbours on a diagonal share a delay. Entry 20 follows the
// same rule as row 4, column 5: 10 + 6 = 16.
TEST_F(HakoMCTest, DelayTableFollowsRowAndColumn) {
  for (int p = 1; p <= 15; ++p) {
    const int row = (p - 1) / 5 + 1, col = (p - 1) % 5 + 1;
    EXPECT_EQ(HakoMC::MOVE_DALAY[p], 2 * col + 2 * (row - 1)) << p;
  }
  EXPECT_EQ(HakoMC::MOVE_DALAY[0], 0);
  EXPECT_EQ(HakoMC::MOVE_DALAY[20], 16);
}

// The reveal moves the holder and the padlocks inside the box, using the drop-in's tables, while
// the box itself stays put. hako_stat is 1 while it runs and 2 when it is done.
TEST_F(HakoMCTest, FinalBoxRevealRisesOverTenFrames) {
  auto box = place<HakoMC31>("HakoMC31", 320, 526);
  box->_init(7, 1, 100, 0);
  auto* holder = harness.findAs<rt::MovieClip>("box.hako_mc");
  auto* lock = harness.findAs<rt::MovieClip>("box.kagi_mc_2");
  // Resting heights are read before _anim_start(), so that the table offsets are checked against
  // the places the parts must return to.
  const double holderY = holder->y(), lockY = lock->y();
  box->_anim_start();
  EXPECT_EQ(box->hako_stat, 1);
  EXPECT_TRUE(holder->visible());
  EXPECT_TRUE(lock->visible());
  EXPECT_DOUBLE_EQ(holder->alpha(), 0);
  EXPECT_DOUBLE_EQ(lock->alpha(), 0);
  // Starting shows the parts at alpha 0, and the first _loop() already uses table entry 2. Entries
  // 2 to 11 make ten steps, the last of which sets hako_stat to 2.
  for (int step = 2; step <= 11; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    box->_loop();
    EXPECT_DOUBLE_EQ(holder->y(), holderY + HakoMC::MOVE_Y[step]);
    EXPECT_DOUBLE_EQ(holder->alpha(), HakoMC::MOVE_ALPHA[step]);
    EXPECT_DOUBLE_EQ(holder->scaleY(), HakoMC::MOVE_SCALEY[step]);
    EXPECT_DOUBLE_EQ(lock->y(), lockY + HakoMC::MOVE_Y[step]);
    EXPECT_DOUBLE_EQ(lock->alpha(), HakoMC::MOVE_ALPHA[step]);
    EXPECT_DOUBLE_EQ(lock->scaleY(), 1) << "padlocks do not stretch";
    EXPECT_EQ(box->hako_stat, step < 11 ? 1 : 2);
  }
  // Until the screen takes the reveal back, stepping does nothing else (no drop-in).
  box->_start();
  box->_loop();
  EXPECT_DOUBLE_EQ(box->y(), 526);
  // The start requested above is held back, not lost: once the flag is cleared, the next step
  // begins the drop-in without another _start().
  box->hako_stat = 0;
  box->_loop();
  EXPECT_DOUBLE_EQ(box->y(), 526 - 34) << "then the drop-in runs";
}

TEST_F(HakoMCTest, BoxWithoutAPictureStillDropsInAndTakesTaps) {
  auto box = place<HakoMC>("HakoMC", 200, 400);
  box->_init(9, 9, 0);  // no such stage in the library
  EXPECT_EQ(pictureOf("hako_mc"), nullptr);
  int taps = 0;
  // The listener sits on the picture holder and not on the box, so the holder needs something to
  // hit even though it has no bitmap.
  main->myClickManager->addEventListener(harness.find("box.hako_mc"), [&](rt::PointerEvent&) { ++taps; });
  box->_start();
  // Eleven steps, one for each row of the drop-in trace, bring the box to rest before the tap. The
  // tap then goes 50 units above the box's origin.
  for (int i = 0; i < 11; ++i) box->_loop();
  EXPECT_EQ(box->_is_stat(), 2);
  harness.tap({200, 350});
  settle();
  EXPECT_EQ(taps, 1);
}

TEST_F(HakoMCTest, StarsShowTheirPicture) {
  auto star = rt::ArtLibrary::get().createAs<SelectStar>("SelectStar");
  root->addChild(star);
  // Looks the picture up anew on each call, since _change_star may put another bitmap in place of
  // the old one.
  auto pic = [&] { return dynamic_cast<rt::Bitmap*>(star->getChildAt(0)); };
  ASSERT_EQ(star->numChildren(), 1) << "its placed content replaced by one picture";
  EXPECT_EQ(pic()->bitmapData(), bmp().getNanidoStar(1));
  EXPECT_DOUBLE_EQ(pic()->x(), -pic()->bitmapData()->width() / 2.0) << "centred";
  star->_change_star(2);
  ASSERT_EQ(star->numChildren(), 1);
  EXPECT_EQ(pic()->bitmapData(), bmp().getNanidoStar(2));
  EXPECT_FALSE(star->mouseEnabled() || star->mouseChildren());
  star->_remove();
  EXPECT_EQ(star->numChildren(), 0);
}

}  // namespace
