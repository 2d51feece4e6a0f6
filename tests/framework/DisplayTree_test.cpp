// The display-tree functions of the shared libraries on the headless stage: pointer switches
// checked with real taps, the clip walks, frame stepping, screen positions and stacking by y.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/MyUtil.h"
#include "framework/Sutility.h"
#include "framework/Tutility.h"
#include "framework/Utility.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/TextField.h"
#include "runtime/testing/Harness.h"

namespace {

// Tests run on a harness stage, with root as the parent of what they build. The ticker has ten
// frames and no artwork, for playback checks; the pad has a filled 100 x 100 square, which gives
// taps something to hit.
class DisplayTreeTest : public ::testing::Test {
 protected:
  DisplayTreeTest() {
    // EXPECT is used because ASSERT contains a return statement that a constructor does not allow.
    // A failed load is reported, yet the test body still runs.
    EXPECT_TRUE(rt::ArtLibrary::get().loadText(
        R"({"symbols": {
          "tree_ticker": {"type": "clip", "frames": 10},
          "tree_single": {"type": "clip"},
          "tree_pad": {"type": "clip", "frames": 2,
                       "children": [{"shape": [["beginFill", "#FF7A6B"], ["drawRect", 0, 0, 100, 100]]}]}
        }})",
        "/"));
    root = harness.start<rt::Sprite>();
  }

  // The clip is added to the parent as well as returned, so the order of calls in a test is also
  // the child order.
  std::shared_ptr<rt::MovieClip> ticker(rt::DisplayObjectContainer& parent) {
    auto clip = std::make_shared<rt::MovieClip>("tree_ticker");
    parent.addChild(clip);
    return clip;
  }
  // Counts the clicks that reach obj (its own or bubbling up from inside).
  std::shared_ptr<int> clicks(rt::DisplayObject& obj) {
    // The listener holds its own share of the counter, so the number stays valid for as long as
    // either the test or the listener needs it.
    auto n = std::make_shared<int>(0);
    obj.addEventListener(rt::events::CLICK, [n](rt::Event&) { ++*n; });
    return n;
  }

  rt::Harness harness;
  std::shared_ptr<rt::Sprite> root;
};

TEST_F(DisplayTreeTest, ToEnabledSwitchesAClipAndEverythingInsideIt) {
  auto panel = std::make_shared<rt::MovieClip>("tree_pad");
  root->addChild(panel);
  auto button = std::make_shared<rt::MovieClip>("tree_pad");
  // At half scale the button covers 0 to 50 of the panel's 100 pixels. A tap at (25, 25) hits the
  // button and bubbles to the panel, and one at (75, 75) can hit only the panel itself.
  button->setScaleX(0.5);
  button->setScaleY(0.5);
  panel->addChild(button);
  auto onPanel = clicks(*panel);
  auto onButton = clicks(*button);

  harness.tap({25, 25});
  EXPECT_EQ(*onButton, 1);
  EXPECT_EQ(*onPanel, 1) << "bubbled from the button";

  // Both points are tapped afterwards, since switching off only the panel's own hits would still
  // let the button's clicks bubble through. Unchanged counts prove that both ways are closed.
  Tutility::toEnabled(*panel, false);
  harness.tap({25, 25});
  harness.tap({75, 75});
  EXPECT_EQ(*onButton, 1);
  EXPECT_EQ(*onPanel, 1);

  Tutility::toEnabled(*panel, true);
  harness.tap({25, 25});
  EXPECT_EQ(*onButton, 2);
  EXPECT_EQ(*onPanel, 2);
}

TEST_F(DisplayTreeTest, ExceptAllKeepsTheListedClipsAndSilencesTheRest) {
  auto parent = std::make_shared<rt::Sprite>();
  root->addChild(parent);
  auto kept = ticker(*parent);
  auto other = ticker(*parent);
  auto field = std::make_shared<rt::TextField>();
  parent->addChild(field);
  auto plain = std::make_shared<rt::Sprite>();
  parent->addChild(plain);
  kept->setMouseEnabled(true);

  // Being listed protects only a clip's own mouse switch; its children are silenced like those of
  // the others. Unlisted clips and text fields lose their own switch too, and the plain sprite
  // keeps both.
  Tutility::mcExceptAllMouseEnaChildFalse(*parent, {kept.get()});
  EXPECT_TRUE(kept->mouseEnabled()) << "a kept clip keeps its own setting";
  EXPECT_FALSE(kept->mouseChildren());
  EXPECT_FALSE(other->mouseEnabled());
  EXPECT_FALSE(other->mouseChildren());
  EXPECT_FALSE(field->mouseEnabled());
  EXPECT_TRUE(plain->mouseEnabled()) << "anything else is left alone";
  EXPECT_TRUE(plain->mouseChildren());
}

TEST_F(DisplayTreeTest, ChildStopWalksThroughClipsOnly) {
  auto top = ticker(*root);
  auto box = std::make_shared<rt::Sprite>();  // a plain container between clips
  top->addChild(box);
  auto inBox = ticker(*box);
  auto inBoxDeeper = ticker(*inBox);
  auto direct = ticker(*top);
  auto deeper = ticker(*direct);
  // Moves the clips off their first frame, so that stopping in place can be told from a jump back
  // to the start.
  harness.step(3);

  // The tree is top, box, inBox, inBoxDeeper on one branch and top, direct, deeper on the other.
  // This walk stops at the plain box, so everything behind it plays on, and it leaves top itself
  // running.
  Sutility::childStop(*top);
  EXPECT_TRUE(top->isPlaying()) << "the given clip keeps running";
  EXPECT_FALSE(direct->isPlaying());
  EXPECT_FALSE(deeper->isPlaying());
  EXPECT_TRUE(inBox->isPlaying()) << "behind a plain container";
  EXPECT_TRUE(inBoxDeeper->isPlaying());
  const int stoppedAt = direct->currentFrame();
  harness.step(2);
  EXPECT_EQ(direct->currentFrame(), stoppedAt) << "stopped where it stood";

  // Unlike childStop, this pair of functions includes the given clip and passes through plain
  // containers, so all five clips change state.
  Tutility::_stopAllClips(*top);
  for (const auto& clip : {top, inBox, inBoxDeeper, direct, deeper}) EXPECT_FALSE(clip->isPlaying());

  Tutility::_playAllClips(*top);
  for (const auto& clip : {top, inBox, inBoxDeeper, direct, deeper}) EXPECT_TRUE(clip->isPlaying());
  EXPECT_EQ(direct->currentFrame(), stoppedAt) << "plays on from where it stood";
}

TEST_F(DisplayTreeTest, ChildStartPlaysTheClipsBelowFromFrameTwo) {
  auto top = ticker(*root);
  auto direct = ticker(*top);
  auto deeper = ticker(*direct);
  // The three clips stand on different frames, none of them 2, so a result of 2 can only come from
  // the call. The top clip stays stopped at 5 because only clips below it are started.
  direct->gotoAndStop(7);
  deeper->gotoAndStop(9);
  top->gotoAndStop(5);
  Sutility::childStart(*top);
  EXPECT_EQ(direct->currentFrame(), 2);
  EXPECT_EQ(deeper->currentFrame(), 2);
  EXPECT_TRUE(direct->isPlaying());
  EXPECT_TRUE(deeper->isPlaying());
  EXPECT_EQ(top->currentFrame(), 5);
  EXPECT_FALSE(top->isPlaying());
}

TEST_F(DisplayTreeTest, NextFrameStopsAndGoesRoundAtTheEnd) {
  struct Case {
    const char* symbol;
    int from;
    int to;
  };
  const Case cases[] = {{"tree_single", 1, 1}, {"tree_ticker", 1, 2}, {"tree_ticker", 9, 10}, {"tree_ticker", 10, 1}};
  for (const auto& c : cases) {
    rt::MovieClip clip(c.symbol);
    // Started playing on purpose, so the check for a stopped clip below tests the call and not the
    // initial state. A single-frame clip is both first and last, so it goes round to frame 1
    // again.
    clip.gotoAndPlay(c.from);
    Tutility::mcNextFrame(clip);
    EXPECT_EQ(clip.currentFrame(), c.to) << c.symbol << " from " << c.from;
    EXPECT_FALSE(clip.isPlaying());
  }
}

TEST_F(DisplayTreeTest, GlobalPointIsTheOriginOnTheStage) {
  auto container = std::make_shared<rt::Sprite>();
  container->setX(100);
  container->setY(50);
  container->setScaleX(2);
  container->setScaleY(2);
  root->addChild(container);
  auto obj = std::make_shared<rt::Sprite>();
  obj->setX(10);
  obj->setY(10);
  container->addChild(obj);
  // The parent's scale applies to the child's offset before the parent's position is added: 100 +
  // 2 x 10 = 120 and 50 + 2 x 10 = 70.
  EXPECT_EQ(MyUtil::getGlobalPoint(*obj), (rt::Point{120, 70}));
}

TEST_F(DisplayTreeTest, SortYRestacksTheListedClipsAmongTheirOwnPlaces) {
  std::vector<std::shared_ptr<rt::Sprite>> kids;
  for (int i = 0; i < 6; ++i) {
    auto s = std::make_shared<rt::Sprite>();
    s->setName("k" + std::to_string(i));
    root->addChild(s);
    kids.push_back(s);
  }
  // Listed: k1 (y 300), k3 (y 100), k5 (y 200), and an empty entry; k0, k2, k4 are not listed.
  kids[1]->setY(300);
  kids[3]->setY(100);
  kids[5]->setY(200);
  // k0 has the largest y but is not listed, so it must stay at the bottom; a sort of all children
  // would move it to the top.
  kids[0]->setY(999);
  // The listed clips hold places 1, 3 and 5. By rising y they are k3 (100), k5 (200) and k1 (300),
  // and they fill those places in that order, so the largest y ends in front. The null entry is
  // skipped and takes no place.
  Utility::sortY({kids[1].get(), nullptr, kids[3].get(), kids[5].get()}, *root);
  std::vector<std::string> order;
  for (const auto& c : root->children()) order.push_back(c->name());
  EXPECT_EQ(order, (std::vector<std::string>{"k0", "k3", "k2", "k5", "k4", "k1"}));
}

}  // namespace
