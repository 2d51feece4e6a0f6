// The confirm dialog on the headless stage with its own art, the real tap registry and the sound
// service on the virtual audio device: taps count only on the resting input frame, the choice
// comes back through close_flg, and the closing run hides the dialog.
#include "framework/TitleBackPop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/PopupReference.h"
#include "PopupWorld.h"
#include "framework/SoundMaster.h"
#include "runtime/core/Event.h"
#include "runtime/launch/AppLifecycle.h"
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

// Yes in mode 1 ends the app the way closing the window does: what is still waiting to be saved
// (the sound volumes flush a second after they change) is saved first, then the exiting notice
// reaches every listener (the lifecycle's exit, the services' disposal) and the runner stops.
TEST_F(TitleBackPopTest, YesInModeOneSavesThenQuitsThroughTheExitingNotice) {
  rt::AppLifecycle lifecycle(harness.stage());
  std::vector<std::string> order;
  struct OrderedStore : MemoryStore {
    std::vector<std::string>* order = nullptr;
    bool flush() override {
      order->push_back("flush");
      return MemoryStore::flush();
    }
  };
  auto saving = std::make_shared<OrderedStore>();
  saving->order = &order;
  main->so = saving;
  harness.stage().addEventListener(rt::events::EXITING, [&](rt::Event&) { order.push_back("exiting"); });
  make(1);
  pop->_open();
  stepTo(TitleBackPop::kInputFrame);

  // In a child, so that a quit ending the process inside the tap shows: what follows the tap must
  // still run and give its own answer.
  EXPECT_EXIT(
      {
        tapYes();
        std::string said = "close_flg " + std::to_string(pop->close_flg) + ", first " +
                           (order.empty() ? "none" : order.front()) + ", exiting " +
                           std::to_string(std::count(order.begin(), order.end(), "exiting")) + ", quit " +
                           (lifecycle.quitRequested() ? "asked" : "not asked");
        std::fprintf(stderr, "%s\n", said.c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "close_flg 2, first flush, exiting 1, quit asked");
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
