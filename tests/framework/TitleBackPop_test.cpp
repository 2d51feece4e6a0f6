// The confirm dialog on the headless stage with its own art, the real tap registry and the sound
// service on the virtual audio device: taps count only on the resting input frame, the choice
// comes back through close_flg, and the closing run hides the dialog.
#include "framework/TitleBackPop.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <memory>
#include <string>

#include "support/PopupReference.h"
#include "PopupWorld.h"
#include "framework/SoundMaster.h"
#include "runtime/render/FrameShot.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/sound/SoundSystem.h"

namespace {

class TitleBackPopTest : public PopupWorld {
 protected:
  TitleBackPopTest() {
    rt::SoundSystem::get().useVirtualDevice();
    main->soundMaster = std::make_unique<SoundMaster>(main.get());
    addGround();
  }
  ~TitleBackPopTest() override {
    if (pop) pop->_remove();
    main->soundMaster.reset();
  }

  void make(int mode) {
    pop = std::make_shared<TitleBackPop>(mode);
    pop->setName("pop");
    root->addChild(pop);
  }
  // Steps until the dialog stands on the frame (at most one run long).
  void stepTo(int frame) { ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == frame; }, 40)) << frame; }
  void tapYes() {
    ASSERT_TRUE(harness.tapOn("pop.s5._btn"));
    settle();
  }
  void tapNo() {
    ASSERT_TRUE(harness.tapOn("pop.s6._btn"));
    settle();
  }
  std::size_t played(const char* effect) const { return sounds.of(rt::SoundLog::Kind::Play, effect).size(); }

  rt::SoundLog sounds;
  std::shared_ptr<TitleBackPop> pop;
};

TEST_F(TitleBackPopTest, TheQuestionFollowsTheMode) {
  for (int mode : {1, 2}) {
    TitleBackPop dialog(mode);
    auto* s3 = dialog.child<rt::MovieClip>("s3");
    ASSERT_NE(s3, nullptr);
    EXPECT_EQ(s3->currentFrame(), mode);
    EXPECT_FALSE(s3->isPlaying());
    dialog._remove();
  }
}

TEST_F(TitleBackPopTest, YesCountsOnlyOnTheInputFrame) {
  make(2);
  pop->_open();
  EXPECT_EQ(played("SE_HIRAKU"), 1u);
  EXPECT_EQ(pop->_is_stat(), 1);
  EXPECT_EQ(pop->currentFrame(), 2);

  // The buttons show from frame 23; a tap while the dialog still runs in gives nothing.
  stepTo(23);
  tapYes();
  EXPECT_GT(pop->currentFrame(), 23);
  EXPECT_LT(pop->currentFrame(), TitleBackPop::kInputFrame);
  EXPECT_EQ(pop->close_flg, 0);
  EXPECT_EQ(played("SE_BUTTON"), 0u) << "ignored without a sound";

  stepTo(TitleBackPop::kInputFrame);
  harness.step(3);
  EXPECT_EQ(pop->currentFrame(), TitleBackPop::kInputFrame) << "the dialog rests on its input frame";
  tapYes();
  EXPECT_EQ(pop->close_flg, 1);
  EXPECT_EQ(pop->_is_stat(), 0);
  EXPECT_EQ(played("SE_BUTTON"), 1u);

  // The owner takes the result; a second tap in the same open state gives no second one.
  pop->close_flg = 0;
  tapYes();
  tapNo();
  EXPECT_EQ(pop->close_flg, 0);
  harness.step(10);
  EXPECT_EQ(pop->currentFrame(), TitleBackPop::kInputFrame) << "yes in mode 2 plays no closing run";
  EXPECT_TRUE(pop->visible());
}

TEST_F(TitleBackPopTest, NoClosesAndTheDialogOpensAgain) {
  make(1);
  pop->_open();
  pop->_no_btn();
  EXPECT_EQ(pop->close_flg, 0) << "the owner's no does nothing while the dialog runs in";
  stepTo(TitleBackPop::kInputFrame);
  tapNo();
  EXPECT_EQ(pop->close_flg, 3);
  EXPECT_EQ(pop->_is_stat(), 0);
  EXPECT_EQ(played("SE_TOZIRU"), 1u);
  EXPECT_GE(pop->currentFrame(), 29);

  stepTo(TitleBackPop::kLastFrame);
  harness.step(2);
  EXPECT_EQ(pop->currentFrame(), TitleBackPop::kLastFrame);
  EXPECT_FALSE(pop->visible());
  EXPECT_EQ(pop->x(), 0);
  EXPECT_EQ(pop->parent(), root.get()) << "it stays with its owner";
  pop->_no_btn();
  EXPECT_EQ(played("SE_TOZIRU"), 1u) << "nothing while closed";

  pop->_open();
  EXPECT_TRUE(pop->visible());
  EXPECT_EQ(pop->currentFrame(), 2);
  EXPECT_EQ(pop->close_flg, 0);
  EXPECT_EQ(pop->_is_stat(), 1);
  stepTo(TitleBackPop::kInputFrame);
  pop->_no_btn();  // the back key
  EXPECT_EQ(pop->close_flg, 3);
}

TEST_F(TitleBackPopTest, YesInModeOneQuitsTheApp) {
  make(1);
  pop->_open();
  stepTo(TitleBackPop::kInputFrame);
  EXPECT_EXIT(tapYes(), ::testing::ExitedWithCode(0), "");
}

// A change whose save is still waiting (the sound volumes flush a second after they change) reaches
// the disk before the app ends.
struct LoudStore : MemoryStore {
  bool flush() override {
    std::fputs("saved before quitting\n", stderr);
    return MemoryStore::flush();
  }
};

TEST_F(TitleBackPopTest, QuittingSavesWhatIsStillWaitingToBeSaved) {
  main->so = std::make_shared<LoudStore>();
  make(1);
  pop->_open();
  stepTo(TitleBackPop::kInputFrame);
  EXPECT_EXIT(tapYes(), ::testing::ExitedWithCode(0), "saved before quitting");
}

TEST_F(TitleBackPopTest, ReleasedDialogTakesNoTaps) {
  make(2);
  pop->_open();
  stepTo(TitleBackPop::kInputFrame);
  const std::size_t entries = main->myClickManager->size();
  pop->_remove();
  EXPECT_LT(main->myClickManager->size(), entries);
  tapYes();
  EXPECT_EQ(pop->close_flg, 0);
  pop.reset();
}

TEST_F(TitleBackPopTest, OpenDialogLooksLikeThePopUps) {
  make(2);
  pop->_open();
  stepTo(TitleBackPop::kInputFrame);
  auto frame = rt::FrameShot::capture(harness.stage());
  EXPECT_TRUE(popuptest::matchesReference(*frame, "confirm_open"));
  pop->_no_btn();
  harness.step(3);
  frame = rt::FrameShot::capture(harness.stage());
  EXPECT_TRUE(popuptest::matchesReference(*frame, "confirm_closing"));
}

}  // namespace
