// The puzzle's two confirm dialogs on the headless stage with their own art, the real tap registry
// and the sound service: taps count only on the resting input frame, with one sound per accepted
// tap, the answer comes back through close_flg, the dim backdrop keeps the pointer from the scene
// beneath, and the leave dialog shows the stage it was built for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PuzzlePopWorld.h"
#include "support/PopupReference.h"
#include "puzzle/BackPop.h"
#include "puzzle/ResetPop.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/TextField.h"
#include "runtime/render/FrameShot.h"

namespace {

// One of the two dialogs, driven through the same steps.
struct Dialog {
  const char* name;
  // The frame on which the dialog comes to rest and the only one on which a tap is accepted.
  int inputFrame;
  // Where the dialog stands when a tap on no returns. The tap takes two frames, so the closing run
  // has already begun by then.
  int closingFrame;
  int lastFrame;
  int yesResult;
  // 0 for ResetPop, the same value as before any answer. Its no can therefore be told only by the
  // sound, the closing run and the hidden dialog.
  int noResult;
  // Makes a new dialog on each call, so that a sweep never starts with the state left by the one
  // before.
  std::function<std::shared_ptr<BasePop>()> make;
  // The two _open methods take different arguments and close_flg is read through the concrete
  // class, so each row brings its own casts. They hold only for a dialog made by the same row.
  std::function<void(BasePop&)> open;
  std::function<int(BasePop&)> result;
};

std::vector<Dialog> dialogs() {
  return {
      {"BackPop", BackPop::kInputFrame, 29, BackPop::kLastFrame, 1, 2, [] { return std::make_shared<BackPop>(1, 2, 2); },
       [](BasePop& p) { static_cast<BackPop&>(p)._open("5/14"); },
       [](BasePop& p) { return static_cast<BackPop&>(p).close_flg; }},
      {"ResetPop", ResetPop::kInputFrame, 22, ResetPop::kLastFrame, 1, 0, [] { return std::make_shared<ResetPop>(1, 1); },
       [](BasePop& p) { static_cast<ResetPop&>(p)._open(); }, [](BasePop& p) { return static_cast<ResetPop&>(p).close_flg; }},
  };
}

class ConfirmDialogsTest : public PuzzlePopWorld {
 protected:
  // A test that removes the dialog itself has to reset pop, so that _remove is not called twice.
  ~ConfirmDialogsTest() override {
    if (pop) pop->_remove();
  }
  // Replaces the dialog of the previous row or sweep: the old one gets its _remove first and then
  // leaves the stage, so only one dialog at a time can take the taps on "pop".
  std::shared_ptr<BasePop> build(const Dialog& d) {
    if (pop) {
      pop->_remove();
      root->removeChild(pop.get());
    }
    pop = d.make();
    place(pop);
    return pop;
  }
  // The assertion ends only this helper when the frame is not reached within 60 steps; the calling
  // test goes on and reports its own failures after it.
  void stepTo(int frame) { ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == frame; }, 60)) << frame; }

  std::shared_ptr<BasePop> pop;
};

// Sweeps each button of each dialog from the opening on. A tap before the input frame must change
// nothing and sound nothing; the first accepted one fixes the answer, and later taps on either
// button are ignored.
TEST_F(ConfirmDialogsTest, OnlyTheInputFrameTakesATap) {
  for (const Dialog& d : dialogs()) {
    for (const char* button : {"s5", "s6"}) {
      const bool yes = std::string(button) == "s5";
      // Gathers the frames of both sweeps. _open leaves the dialog on frame 2 and a tap adds two,
      // so offset 0 covers 4, 6, 8 and so on, and offset 1 covers 5, 7, 9. Together they must fill
      // every frame from 4 up to the input frame.
      std::set<int> ignoredOn;
      // A tap takes two frames, so two sweeps, one frame apart, land a tap on every frame.
      for (int offset : {0, 1}) {
        SCOPED_TRACE(std::string(d.name) + " " + button + " offset " + std::to_string(offset));
        build(d);
        // Cleared before opening, so the opening sound is the first in the log: one sound means
        // that no tap was accepted, two that exactly one was.
        sounds.clear();
        d.open(*pop);
        harness.step(offset);
        int acted = 0;
        for (int i = 0; i < 30 && acted == 0; ++i) {
          tap(std::string("pop.") + button + "._btn");
          const int frame = pop->currentFrame();
          // State 1 means that the dialog is still open and the tap was ignored. An accepted tap,
          // yes or no, ends this state, and the frame read after the tap is kept as the place
          // where it acted.
          if (pop->_is_stat() == 1) {
            EXPECT_LT(frame, d.inputFrame + 1);
            EXPECT_EQ(d.result(*pop), 0) << "frame " << frame;
            EXPECT_EQ(playedAny(), 1u) << "only the opening sound, frame " << frame;
            ignoredOn.insert(frame);
            continue;
          }
          acted = frame;
        }
        ASSERT_NE(acted, 0) << "the tap never acted";
        // After yes the dialog stays where it is and waits for the scene. After no it has already
        // left the input frame by the time the tap returns.
        EXPECT_EQ(acted, yes ? d.inputFrame : d.closingFrame) << "yes stays on the input frame, no runs the closing run";
        EXPECT_EQ(d.result(*pop), yes ? d.yesResult : d.noResult);
        EXPECT_EQ(played(yes ? "SE_BUTTON" : "SE_TOZIRU"), 1u);
        EXPECT_EQ(playedAny(), 2u);

        // The rest of the run, and beyond: taps on either button change nothing and sound nothing.
        for (int i = 0; i < 10; ++i) {
          // Ten rounds of two taps make 40 frames, enough for the closing run to reach its last
          // frame before the final state is checked.
          tap("pop.s5._btn");
          tap("pop.s6._btn");
        }
        EXPECT_EQ(d.result(*pop), yes ? d.yesResult : d.noResult);
        EXPECT_EQ(playedAny(), 2u);
        EXPECT_EQ(pop->currentFrame(), yes ? d.inputFrame : d.lastFrame);
        EXPECT_EQ(pop->visible(), yes) << "yes leaves the dialog for the scene's wipe; no hides it";
      }
      // Every frame of the opening run that a tap can reach after opening (a tap takes two frames).
      for (int f = 4; f < d.inputFrame; ++f) EXPECT_TRUE(ignoredOn.count(f)) << d.name << " " << button << " frame " << f;
    }
  }
}

// The same dialog object is used twice, so everything the closing leaves behind has to be undone
// by the second _open: visibility, frame, state and the backdrop's frame.
TEST_F(ConfirmDialogsTest, NoClosesTheDialogAndItOpensAgain) {
  for (const Dialog& d : dialogs()) {
    SCOPED_TRACE(d.name);
    build(d);
    d.open(*pop);
    stepTo(d.inputFrame);
    tap("pop.s6._btn");
    stepTo(d.lastFrame);
    harness.step(2);
    EXPECT_EQ(pop->currentFrame(), d.lastFrame);
    EXPECT_FALSE(pop->visible());
    EXPECT_EQ(pop->x(), 0);
    // The backdrop is a clip with its own timeline. It has to be on the same frame as the dialog
    // at the end, after reopening and at rest.
    auto* haikei = pop->child<rt::MovieClip>("_haikei");
    ASSERT_NE(haikei, nullptr);
    EXPECT_EQ(haikei->currentFrame(), d.lastFrame) << "the backdrop ran in step";

    sounds.clear();
    d.open(*pop);
    EXPECT_TRUE(pop->visible());
    EXPECT_EQ(pop->currentFrame(), 2);
    EXPECT_EQ(haikei->currentFrame(), 2);
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_EQ(played("SE_HIRAKU"), 1u);
    stepTo(d.inputFrame);
    // Three more steps show that the dialog stops on the input frame by itself and does not run on
    // into its closing part.
    harness.step(3);
    EXPECT_EQ(pop->currentFrame(), d.inputFrame) << "it rests on its input frame";
    EXPECT_EQ(haikei->currentFrame(), d.inputFrame);
    tap("pop.s5._btn");
    EXPECT_EQ(d.result(*pop), 1);
  }
}

// beneathTaps counts the taps that reach the scene. It goes to 1 before the opening, stays there
// during the opening run and at rest, and goes to 2 once the dialog has closed.
TEST_F(ConfirmDialogsTest, TheBackdropKeepsTheSceneFromThePointer) {
  for (const Dialog& d : dialogs()) {
    SCOPED_TRACE(d.name);
    beneathTaps = 0;
    build(d);
    tap("beneath");
    EXPECT_EQ(beneathTaps, 1) << "a built dialog that was never opened takes nothing";
    d.open(*pop);
    tap("beneath");
    stepTo(d.inputFrame);
    tap("beneath");
    EXPECT_EQ(beneathTaps, 1);
    tap("pop.s6._btn");
    stepTo(d.lastFrame);
    tap("beneath");
    EXPECT_EQ(beneathTaps, 2);
  }
}

// The printed numbers fit (world - 1) x 5 + stage: 1-2 gives 2, 2-3 gives 8 and 7-1 gives 31.
// State 3 stands for a cleared stage and is the one that changes the message and shows clear_mc.
TEST_F(ConfirmDialogsTest, TheLeaveDialogShowsItsStage) {
  struct Case {
    int world, stage, state;
    const char* counter;
    const char* no;
    // Null where the name is compared only with the stage table; the one written out guards
    // against the table and the dialog being wrong together.
    const char* name;
    bool cleared;
  };
  const Case cases[] = {
      {1, 2, 2, "5/14", "No.02", "パラソル", false},  // played, saved on leaving
      {2, 3, 3, "0/11", "No.08", nullptr, true},      // cleared before this visit: nothing is saved
      {7, 1, 1, "0/20", "No.31", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no);
    // Never placed on the stage or stepped, so all the texts and the picture must be there as soon
    // as the constructor and _open have run.
    BackPop dialog(c.world, c.stage, c.state);
    dialog._open(c.counter);
    auto* s3 = dialog.child<rt::MovieClip>("s3");
    ASSERT_NE(s3, nullptr);
    auto text = [&](const char* field) { return s3->child<rt::TextField>(field)->text(); };
    EXPECT_EQ(text("no_txt"), c.no);
    EXPECT_EQ(text("name_txt"), main->_tables->getStageData(c.world, c.stage, 1));
    if (c.name) {
      EXPECT_EQ(text("name_txt"), c.name);
    }
    EXPECT_EQ(text("parts_txt"), std::string("パーツ数 ") + c.counter);
    EXPECT_EQ(text("setumei_txt"), c.cleared ? "完成済みなので途中保存されません\rステージ選択に戻りますか？"
                                             : "今の状態を保存して\rステージ選択に戻りますか？");
    EXPECT_EQ(s3->getChildByName("clear_mc")->visible(), c.cleared);
    EXPECT_EQ(dialog.clear_stat, c.state);

    auto* holder = s3->child<rt::DisplayObjectContainer>("hakoue");
    ASSERT_EQ(holder->numChildren(), 1);
    auto* box = dynamic_cast<rt::Bitmap*>(holder->getChildAt(0));
    ASSERT_NE(box, nullptr);
    // Compares the bitmap data with what the master hands out, so the dialog shows the shared
    // picture and not one of its own.
    EXPECT_EQ(box->bitmapData(), main->bitmapDataMaster->getHirakuAnimBmp(c.world, c.stage, 2));
    EXPECT_DOUBLE_EQ(box->x(), -box->bitmapData()->width() / 2.0) << "centred";
    EXPECT_DOUBLE_EQ(box->y(), -box->bitmapData()->height() / 2.0);
    dialog._remove();
    EXPECT_EQ(holder->numChildren(), 0) << "the picture is let go";
  }
}

// Centred across but not in height: a picture 100 high gets y -100, so it spans -100 to 0 and
// stands on the holder's origin.
TEST_F(ConfirmDialogsTest, TheResetDialogStandsTheBoxOnItsHolder) {
  ResetPop dialog(3, 2);
  auto* holder = dialog.child<rt::MovieClip>("_dialog")->child<rt::DisplayObjectContainer>("hako_mc");
  ASSERT_EQ(holder->numChildren(), 1);
  auto* box = dynamic_cast<rt::Bitmap*>(holder->getChildAt(0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->bitmapData(), main->bitmapDataMaster->getHako(3, 2, 2));
  EXPECT_DOUBLE_EQ(box->x(), -box->bitmapData()->width() / 2.0);
  EXPECT_DOUBLE_EQ(box->y(), -box->bitmapData()->height()) << "its bottom edge on the origin";
  dialog._remove();
}

// Stage 6-9 has no box picture. The holder stays empty, and the dialog must still open, rest and
// take an answer.
TEST_F(ConfirmDialogsTest, AStageWithoutPicturesStillAsks) {
  pop = std::make_shared<BackPop>(6, 9, 0);
  place(pop);
  EXPECT_EQ(pop->child<rt::MovieClip>("s3")->child<rt::DisplayObjectContainer>("hakoue")->numChildren(), 0);
  static_cast<BackPop&>(*pop)._open("0/0");
  stepTo(BackPop::kInputFrame);
  tap("pop.s5._btn");
  EXPECT_EQ(static_cast<BackPop&>(*pop).close_flg, 1);
}

TEST_F(ConfirmDialogsTest, ARemovedDialogTakesNoTaps) {
  for (const Dialog& d : dialogs()) {
    build(d);
    d.open(*pop);
    stepTo(d.inputFrame);
    // Removed while resting on the input frame, the very moment at which a tap would otherwise
    // count, and still on the stage. The silence below therefore comes from _remove alone.
    pop->_remove();
    sounds.clear();
    tap("pop.s5._btn");
    tap("pop.s6._btn");
    EXPECT_EQ(d.result(*pop), 0) << d.name;
    EXPECT_EQ(playedAny(), 0u);
    root->removeChild(pop.get());
    // Without the reset, the next build would call _remove on this dialog again.
    pop.reset();
  }
}

TEST_F(ConfirmDialogsTest, TheDialogsAtRest) {
  struct Shot {
    const char* reference;
    std::function<std::shared_ptr<BasePop>()> make;
    std::function<void(BasePop&)> open;
    int inputFrame;
  };
  const Shot shots[] = {
      {"back_dialog", [] { return std::make_shared<BackPop>(1, 2, 2); },
       [](BasePop& p) { static_cast<BackPop&>(p)._open("5/14"); }, BackPop::kInputFrame},
      {"back_dialog_cleared", [] { return std::make_shared<BackPop>(2, 3, 3); },
       [](BasePop& p) { static_cast<BackPop&>(p)._open("0/11"); }, BackPop::kInputFrame},
      {"reset_dialog", [] { return std::make_shared<ResetPop>(1, 1); }, [](BasePop& p) { static_cast<ResetPop&>(p)._open(); },
       ResetPop::kInputFrame},
  };
  for (const Shot& s : shots) {
    if (pop) {
      pop->_remove();
      root->removeChild(pop.get());
    }
    pop = s.make();
    place(pop);
    s.open(*pop);
    stepTo(s.inputFrame);
    // Two steps beyond the input frame, so the picture shows the dialog at rest and not a passing
    // frame.
    harness.step(2);
    EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(harness.stage()), s.reference));
  }
}

}  // namespace
