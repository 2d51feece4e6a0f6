// How the stage boxes and the stage-select pop-ups look, against reference pictures in
// tests/screens/reference/ (KP_UPDATE_REFERENCES=1 rewrites them; look at them before committing).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SelectWorld.h"
#include "support/PopupReference.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/render/FrameShot.h"
#include "screens/HakoMC.h"
#include "screens/HakoMC31.h"
#include "screens/KaihoPop.h"
#include "screens/ReviewPop.h"
#include "screens/StagePop.h"
#include "screens/TKaihoPop.h"

namespace {

// Each test puts real boxes or pop-ups on the headless stage and compares the captured frame with
// a picture named by the test. A pop-up is added to root, opened, stepped to its input frame by
// stepTo and then captured by looksLike. The capture takes the whole stage, so whatever else is
// still on root is in the picture too; the loops therefore release and remove one pop-up before
// making the next.
class SelectLookTest : public SelectWorld {
 protected:
  ::testing::AssertionResult looksLike(const std::string& name) {
    return popuptest::matchesReference(*rt::FrameShot::capture(harness.stage()), name);
  }
  template <class P>
  void stepTo(P& pop, int frame) {
    // A failed assertion here returns from stepTo only; the calling test goes on to its capture.
    ASSERT_TRUE(harness.stepUntil([&] { return pop.currentFrame() == frame; }, 80)) << frame;
  }
};

TEST_F(SelectLookTest, BoxStates) {
  // One row of each state, the final box hidden and revealed.
  const int states[] = {100, 0, 1, 3};
  std::vector<std::shared_ptr<HakoMC>> boxes;
  for (int i = 0; i < 4; ++i) {
    auto box = rt::ArtLibrary::get().createAs<HakoMC>("HakoMC");
    box->setX(110 + i * 140);
    box->setY(200);
    root->addChild(box);
    // World 1, stages 1 to 4, one state each: the third box stands at x 390 (110 + 2 * 140) as
    // stage 3 in state 1.
    box->_init(1, i + 1, states[i]);
    boxes.push_back(box);
  }
  std::vector<std::shared_ptr<HakoMC31>> finals;
  for (int i = 0; i < 2; ++i) {
    auto box = rt::ArtLibrary::get().createAs<HakoMC31>("HakoMC31");
    box->setX(170 + i * 300);
    box->setY(500);
    box->setScaleX(0.9);
    box->setScaleY(0.9);
    root->addChild(box);
    // The last argument is the reveal flag, so the left box at x 170 is hidden and the right one
    // at x 470 is revealed.
    box->_init(7, 1, 100, i);
    finals.push_back(box);
  }
  auto unlocked = rt::ArtLibrary::get().createAs<HakoMC31>("HakoMC31");
  unlocked->setX(320);
  unlocked->setY(860);
  root->addChild(unlocked);
  unlocked->_init(7, 1, 0, 1);
  harness.step(2);
  EXPECT_TRUE(looksLike("boxes"));
  for (auto& b : boxes) b->_remove();
  for (auto& b : finals) b->_remove();
  unlocked->_remove();
}

TEST_F(SelectLookTest, StagePopUpOnItsInputFrame) {
  // Slot 0 holds the number of parts placed; 6 is set before opening so that the in-progress
  // picture shows a count other than zero.
  store->data->get("back_data")[1][2].set(0, 6);
  for (int state : {3, 2}) {
    auto pop = std::make_shared<StagePop>();
    root->addChild(pop);
    pop->_open(1, 2, state);
    stepTo(*pop, StagePop::kInputFrame);
    EXPECT_TRUE(looksLike(state == 3 ? "stage_pop_cleared" : "stage_pop_in_progress"));
    pop->_remove();
    root->removeChild(pop.get());
  }
}

TEST_F(SelectLookTest, UnlockPopUpsOnTheirInputFrame) {
  for (int keys : {1, 0}) {
    auto pop = std::make_shared<KaihoPop>();
    root->addChild(pop);
    pop->_open(2, 1, 2, keys);
    stepTo(*pop, KaihoPop::kInputFrame);
    EXPECT_TRUE(looksLike(keys ? "unlock_pop" : "unlock_pop_no_key"));
    pop->_remove();
    root->removeChild(pop.get());
  }
  auto pop = std::make_shared<TKaihoPop>();
  root->addChild(pop);
  pop->_open();
  stepTo(*pop, TKaihoPop::kInputFrame);
  EXPECT_TRUE(looksLike("final_unlock_pop"));
  pop->_remove();
}

TEST_F(SelectLookTest, RatingPopUpAndItsFollowUps) {
  for (const char* answer : {"", "_anim.one_a.btn_sinai", "_anim.one_a.btn_review"}) {
    auto pop = std::make_shared<ReviewPop>();
    // The tap paths below start with this name, so without it tapOn could not find the answer
    // buttons.
    pop->setName("pop");
    root->addChild(pop);
    // This pop-up needs no _open call; its timeline runs once it is on the stage.
    stepTo(*pop, ReviewPop::kInputFrame);
    std::string name = "rating_pop";
    if (*answer) {
      ASSERT_TRUE(harness.tapOn(std::string("pop.") + answer));
      settle();
      harness.step(12);
      // A path containing "sinai" gives rating_pop_declined, the other tapped answer
      // rating_pop_reviewed.
      name += std::string(answer).find("sinai") != std::string::npos ? "_declined" : "_reviewed";
    }
    EXPECT_TRUE(looksLike(name));
    pop->_remove();
    root->removeChild(pop.get());
  }
}

}  // namespace
