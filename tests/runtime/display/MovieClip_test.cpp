// Timeline semantics of clips: frame numbers, entry of new clips, gotos and their scripts, art
// stops, persistent named children, keyframes, and where clip work falls in the tick.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "TestStage.h"

using namespace rt;

namespace {

void loadTimelineArt() {
  ArtLibrary::get().clear();
  ASSERT_TRUE(ArtLibrary::get().loadText(R"({"symbols": {
    "five": {"type": "clip", "frames": 5, "labels": {"four": 4}},
    "three": {"type": "clip", "frames": 3},
    "holdEnd": {"type": "clip", "frames": 4, "stopAtEnd": true},
    "stopTwo": {"type": "clip", "frames": 4, "stops": [2]},
    "one": {"type": "clip"},
    "withKids": {"type": "clip", "frames": 6, "children": [
      {"name": "back", "symbol": "three"},
      {"name": "btn", "symbol": "three", "frames": [1, 3]},
      {"name": "mover", "symbol": "one", "keys": [
        {"frame": 1, "x": 0, "alpha": 0, "tween": true}, {"frame": 5, "x": 100, "alpha": 1},
        {"frame": 6, "visible": false}]},
      {"name": "eased", "symbol": "one", "keys": [
        {"frame": 1, "y": 0, "tween": true, "ease": "out"}, {"frame": 5, "y": 100}]}
    ]},
    "pulse": {"type": "clip", "frames": 4, "children": [
      {"name": "dot", "symbol": "one", "keys": [{"frame": 1, "x": 0, "tween": true}, {"frame": 4, "x": 30}]}]},
    "steady": {"type": "clip", "frames": 4, "children": [{"name": "dot", "symbol": "one"}]},
    "broken": {"type": "clip", "frames": 2, "children": [
      {"name": "ghost", "symbol": "nowhere"}, {"name": "real", "symbol": "one"}]}
  }})", "."));
}

std::shared_ptr<MovieClip> make(const char* symbol) { return ArtLibrary::get().createAs<MovieClip>(symbol); }

// Records the frame each watched clip stands on when the frame is drawn (a Render step made
// after the stage's, where the renderer's goes).
class Drawings {
 public:
  Drawings() {
    Runtime::get().loop().addStep(FramePhase::Render, [this] {
      for (auto& w : watched_) w.second.push_back(w.first->currentFrame());
    });
  }
  std::vector<int>& watch(MovieClip* clip) {
    watched_.emplace_back(clip, std::vector<int>{});
    return watched_.back().second;
  }
  void clear() { watched_.clear(); }

 private:
  std::list<std::pair<MovieClip*, std::vector<int>>> watched_;
};

class Timeline : public ::testing::Test {
 public:
  void SetUp() override { loadTimelineArt(); }
  std::vector<int>& watch(MovieClip* clip) { return drawings_.watch(clip); }

  TestStage h;
  Drawings drawings_;
};

TEST_F(Timeline, FramesCountFromOneAndAPlayingClipMovesOneFramePerTickThenWraps) {
  auto clip = make("three");
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_EQ(clip->totalFrames(), 3);
  EXPECT_TRUE(clip->isPlaying());
  auto& drawn = watch(clip.get());
  h.step(7);
  EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
}

// Wherever a clip is made, it is drawn on frame 1 once, with its frame-1 script already run, and
// then moves one frame per tick.
TEST(TimelineEntry, ANewClipIsDrawnOnFrameOneOnceWhereverItWasMade) {
  loadTimelineArt();
  struct Case {
    const char* where;
    std::function<void(TestStage&, std::function<void()>)> arrange;  // arranges for `build` to run
  };
  std::shared_ptr<Sprite> keep;  // whatever a case needs to keep alive
  std::shared_ptr<MovieClip> host;
  const std::vector<Case> cases = {
      {"before any tick", [](TestStage&, std::function<void()> build) { build(); }},
      {"in a timer", [](TestStage&, std::function<void()> build) { setTimeout(1, build); }},
      {"in an input handler",
       [&](TestStage& h, std::function<void()> build) {
         keep = std::make_shared<Sprite>();
         keep->graphics()->beginFill(0xFFFFFF);
         keep->graphics()->drawRect(0, 0, 640, 1120);
         h.stage().addChild(keep);
         keep->addEventListener(events::MOUSE_DOWN, [build](Event&) { build(); });
         h.press({10, 10});
       }},
      {"in a frame script",
       [&](TestStage&, std::function<void()> build) {
         host = make("five");
         host->addFrameScript(2, build);
       }},
      {"in an enterFrame handler",
       [&](TestStage&, std::function<void()> build) {
         keep = std::make_shared<Sprite>();
         auto done = std::make_shared<bool>(false);
         keep->addEventListener(events::ENTER_FRAME, [build, done](Event&) {
           if (!*done) build();
           *done = true;
         });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    TestStage h;
    Drawings drawings;
    std::shared_ptr<MovieClip> clip;
    std::vector<int>* drawn = nullptr;
    bool scriptRan = false;
    std::vector<bool> scriptBeforeDrawing;
    c.arrange(h, [&] {
      clip = make("five");
      clip->addFrameScript(1, [&] { scriptRan = true; });
      drawn = &drawings.watch(clip.get());
    });
    Runtime::get().loop().addStep(FramePhase::Render, [&] {
      if (clip && scriptBeforeDrawing.empty()) scriptBeforeDrawing.push_back(scriptRan);
    });
    h.step(6);
    ASSERT_TRUE(clip);
    ASSERT_GE(drawn->size(), 3u);
    EXPECT_EQ(std::vector<int>(drawn->begin(), drawn->begin() + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scriptBeforeDrawing, std::vector<bool>{true});
    drawings.clear();
    keep.reset();
    host.reset();
  }
}

TEST_F(Timeline, GotoRunsTheTargetScriptAtOnceBeforeDrawing) {
  struct Case {
    const char* what;
    std::function<void(MovieClip&)> go;
    std::vector<int> drawn;  // from the tick of the goto on
  };
  const std::vector<Case> cases = {
      {"gotoAndStop(4)", [](MovieClip& c) { c.gotoAndStop(4); }, {4, 4, 4}},
      {"gotoAndPlay(4)", [](MovieClip& c) { c.gotoAndPlay(4); }, {4, 5, 1}},
      {"gotoAndStop by label", [](MovieClip& c) { c.gotoAndStop("four"); }, {4, 4, 4}},
      {"gotoAndPlay past the end is clamped", [](MovieClip& c) { c.gotoAndPlay(99); }, {5, 1, 2}},
      {"gotoAndStop(0) is clamped", [](MovieClip& c) { c.gotoAndStop(0); }, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = make("five");
    std::vector<int> scriptsRun;
    for (int f = 1; f <= 5; ++f) clip->addFrameScript(f, [&scriptsRun, f] { scriptsRun.push_back(f); });
    h.step(2);  // entry, then frame 2
    scriptsRun.clear();
    auto& drawn = watch(clip.get());
    auto ticker = std::make_shared<Sprite>();
    bool once = false;
    ticker->addEventListener(events::ENTER_FRAME, [&](Event&) {
      if (once) return;
      once = true;
      c.go(*clip);
      // The script has already run when the call returns.
      ASSERT_FALSE(scriptsRun.empty());
      EXPECT_EQ(scriptsRun.back(), clip->currentFrame());
    });
    h.step(3);
    EXPECT_EQ(drawn, c.drawn);
    drawings_.clear();
  }
}

TEST_F(Timeline, GotoTheCurrentFrameRunsItsScriptAgain) {
  auto clip = make("five");
  int runs = 0;
  clip->addFrameScript(3, [&] { ++runs; });
  clip->gotoAndStop(3);
  clip->gotoAndStop(3);
  EXPECT_EQ(runs, 2);
}

TEST_F(Timeline, ArtStopsHoldAndAScriptOnTheStopFrameMayPlayOn) {
  struct Case {
    const char* symbol;
    int playOnFrame;  // a script on this frame calls play(); 0 for none
    std::vector<int> drawn;
  };
  const std::vector<Case> cases = {
      {"holdEnd", 0, {1, 2, 3, 4, 4, 4}},   // stops on its last frame by itself
      {"stopTwo", 0, {1, 2, 2, 2, 2, 2}},   // an art stop in the middle
      {"stopTwo", 2, {1, 2, 3, 4, 1, 2}},   // the script runs after the art's stop
      {"holdEnd", 4, {1, 2, 3, 4, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " play on " + std::to_string(c.playOnFrame));
    auto clip = make(c.symbol);
    if (c.playOnFrame) clip->addFrameScript(c.playOnFrame, [raw = clip.get()] { raw->play(); });
    auto& drawn = watch(clip.get());
    h.step(6);
    EXPECT_EQ(drawn, c.drawn);
    drawings_.clear();
  }
}

TEST_F(Timeline, PlayOnAStoppedLastFrameWrapsAndAOneFrameClipNeverMoves) {
  auto clip = make("holdEnd");
  clip->gotoAndStop(4);
  auto single = make("one");
  int singleRuns = 0;
  single->addFrameScript(1, [&] { ++singleRuns; });
  auto& drawn = watch(clip.get());
  clip->play();
  h.step(3);
  EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(single->currentFrame(), 1);
  EXPECT_EQ(singleRuns, 1);  // its entry only
}

// The display list's change stamp moves with a step of a playing timeline that moves a child where
// it can show, and stands still otherwise, so the window skips the frames of a still screen: a
// stopped clip, frames that hold the same keys, a hidden clip or one in a hidden parent, a clip
// off the stage. A hidden mask still masks, so its steps count.
TEST_F(Timeline, ATimelineMovesTheChangeStampOnlyWhenItsStepCanShow) {
  auto root = h.start<Sprite>();
  auto clip = make("pulse");
  auto steady = make("steady");
  auto masked = std::make_shared<Sprite>();
  root->addChild(clip);
  root->addChild(steady);
  root->addChild(masked);
  h.step(1);
  auto stepMoves = [&](int frames) {
    const std::uint64_t before = DisplayVersion::current();
    h.step(frames);
    return DisplayVersion::current() != before;
  };
  struct Case {
    const char* what;
    std::function<void()> before;
    bool moves;
  };
  const std::vector<Case> cases = {
      {"a playing clip moving its child", [] {}, true},
      {"the same, hidden", [&] { clip->setVisible(false); }, false},
      {"the same, shown again", [&] { clip->setVisible(true); }, true},
      {"the same, in a hidden parent", [&] { root->setVisible(false); }, false},
      {"the same, hidden, as a mask", [&] {
         root->setVisible(true);
         clip->setVisible(false);
         masked->setMask(clip);
       }, true},
      {"the same, off the stage", [&] {
         masked->setMask(nullptr);
         root->removeChild(clip.get());
       }, false},
      {"the same, stopped", [&] {
         root->addChild(clip);
         clip->setVisible(true);
         clip->stop();
       }, false},
  };
  steady->play();
  for (const auto& c : cases) {
    c.before();
    EXPECT_EQ(stepMoves(3), c.moves) << c.what;
  }
  EXPECT_TRUE(steady->isPlaying());
  EXPECT_FALSE(stepMoves(3)) << "frames that hold the same keys change nothing";
}

TEST_F(Timeline, NextAndPrevFrameStepAndStopWithoutPassingTheEnds) {
  auto clip = make("three");
  clip->nextFrame();
  EXPECT_EQ(clip->currentFrame(), 2);
  EXPECT_FALSE(clip->isPlaying());
  clip->nextFrame();
  clip->nextFrame();
  EXPECT_EQ(clip->currentFrame(), 3);
  clip->prevFrame();
  clip->prevFrame();
  clip->prevFrame();
  EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(Timeline, NamedChildrenKeepTheirInstanceWhileOnTheTimelineAndComeBackTheSame) {
  auto clip = make("withKids");
  clip->stop();
  DisplayObject* btn = clip->getChildByName("btn");
  DisplayObject* back = clip->getChildByName("back");
  ASSERT_TRUE(btn);
  ASSERT_TRUE(back);
  auto* btnClip = dynamic_cast<MovieClip*>(btn);
  ASSERT_TRUE(btnClip);
  btnClip->gotoAndStop(3);  // its own state must survive its absence
  for (int f : {2, 3}) {
    clip->gotoAndStop(f);
    EXPECT_EQ(clip->getChildByName("btn"), btn) << "frame " << f;
  }
  clip->gotoAndStop(4);
  EXPECT_EQ(clip->getChildByName("btn"), nullptr);
  EXPECT_EQ(clip->getChildByName("back"), back);
  clip->gotoAndStop(1);
  EXPECT_EQ(clip->getChildByName("btn"), btn);
  EXPECT_EQ(btnClip->currentFrame(), 3);
  // Stacking follows the layers.
  EXPECT_LT(clip->getChildIndex(back), clip->getChildIndex(btn));
}

TEST_F(Timeline, ChildrenThatCodeMovedAreNotTakenBackUntilTheSpanIsEnteredAgain) {
  auto clip = make("withKids");
  clip->stop();
  auto top = std::make_shared<Sprite>();
  clip->addChild(top);
  auto btn = clip->getChildByName("btn")->self();
  clip->removeChild(btn.get());
  clip->gotoAndStop(2);
  EXPECT_EQ(clip->getChildByName("btn"), nullptr);  // still within its span: left out
  clip->gotoAndStop(5);
  clip->gotoAndStop(1);
  EXPECT_EQ(clip->getChildByName("btn"), btn.get());  // entering again adds it again
  EXPECT_LT(clip->getChildIndex(btn.get()), clip->getChildIndex(top.get()));  // below code's child

  // A child that now lives elsewhere is left there; the timeline makes a new one.
  auto elsewhere = std::make_shared<Sprite>();
  elsewhere->addChild(btn);
  clip->gotoAndStop(5);
  clip->gotoAndStop(1);
  EXPECT_EQ(btn->parent(), elsewhere.get());
  ASSERT_TRUE(clip->getChildByName("btn"));
  EXPECT_NE(clip->getChildByName("btn"), btn.get());
}

TEST_F(Timeline, KeyframesPlaceChildrenAndTweenBetweenThem) {
  auto clip = make("withKids");
  struct Row {
    int frame;
    double x, alpha, easedY;
    bool visible;
  };
  const std::vector<Row> rows = {
      {1, 0, 0, 0, true},      {2, 25, 0.25, 43.75, true}, {3, 50, 0.5, 75, true},
      {4, 75, 0.75, 93.75, true}, {5, 100, 1, 100, true},   {6, 100, 1, 100, false},
  };
  for (const auto& r : rows) {
    clip->gotoAndStop(r.frame);
    auto* mover = clip->getChildByName("mover");
    SCOPED_TRACE(r.frame);
    EXPECT_DOUBLE_EQ(mover->x(), r.x);
    EXPECT_DOUBLE_EQ(mover->alpha(), r.alpha);
    EXPECT_EQ(mover->visible(), r.visible);
    EXPECT_DOUBLE_EQ(clip->getChildByName("eased")->y(), r.easedY);
  }
}

TEST_F(Timeline, PropertiesSetFromCodeAreNoLongerAnimatedByTheTimeline) {
  auto clip = make("withKids");
  clip->gotoAndStop(2);
  auto* mover = clip->getChildByName("mover");
  mover->setX(-40);
  clip->gotoAndStop(4);
  EXPECT_EQ(mover->x(), -40);
  EXPECT_DOUBLE_EQ(mover->alpha(), 0.75);  // alpha is still the timeline's
  mover->setAlpha(0.1);
  clip->gotoAndStop(5);
  EXPECT_DOUBLE_EQ(mover->alpha(), 0.1);
}

TEST_F(Timeline, InTheTickInputComesBeforeTheTimelineAndEnterFrameAfterIt) {
  // A clip stopped on frame 1; who calls play() decides when frame 2 is drawn.
  struct Case {
    const char* who;
    std::vector<int> drawn;  // drawings from the tick of the call on
  };
  const std::vector<Case> cases = {{"input handler", {2, 3}}, {"enterFrame handler", {1, 2}}, {"timer", {2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    auto clip = make("five");
    clip->stop();
    h.step(1);
    auto pad = std::make_shared<Sprite>();
    pad->graphics()->beginFill(0);
    pad->graphics()->drawRect(0, 0, 640, 1120);
    Stage::get().addChild(pad);
    bool fired = false;
    auto go = [&](Event&) {
      if (!fired) clip->play();
      fired = true;
    };
    const std::string who = c.who;
    if (who == "input handler") {
      pad->addEventListener(events::MOUSE_DOWN, go);
      h.press({5, 5});
    } else if (who == "enterFrame handler") {
      pad->addEventListener(events::ENTER_FRAME, go);
    } else {
      setTimeout(1, [&] { clip->play(); });
    }
    auto& drawn = watch(clip.get());
    h.step(2);
    EXPECT_EQ(drawn, c.drawn);
    drawings_.clear();
    Stage::get().removeChild(pad.get());
  }
}

// The loading cover's change at full speed: the frame numbers the scene controller relies on.
TEST_F(Timeline, TheCoverRunsItsChangeOnTheFramesTheControllerCountsOn) {
  ASSERT_TRUE(ArtLibrary::get().loadText(R"({"symbols": {"Cover": {"type": "clip", "frames": 18}}})", "."));
  auto root = h.start<Sprite>();
  auto cover = make("Cover");
  cover->addFrameScript(1, [c = cover.get()] {
    c->stop();
    c->setVisible(false);
  });
  cover->addFrameScript(2, [c = cover.get()] { c->setVisible(true); });
  cover->addFrameScript(18, [c = cover.get()] {
    c->stop();
    if (c->parent()) c->parent()->removeChild(c);
  });
  h.step(3);  // the cover rests on frame 1
  ASSERT_EQ(cover->currentFrame(), 1);

  // The controller is a frame handler: frame 0 is the tick of the call.
  std::vector<int> seen, drawn;
  int k = -1;
  auto controller = std::make_shared<Sprite>();
  controller->addEventListener(events::ENTER_FRAME, [&](Event&) {
    ++k;
    if (k == 0) {
      root->addChild(cover);
      cover->gotoAndPlay(2);  // startFadeOut
    }
    seen.push_back(cover->currentFrame());
    if (cover->currentFrame() == 10) cover->gotoAndStop(11);  // the swap, then keepFadeOut
    if (k == 21) cover->gotoAndPlay(11);                       // startFadeIn
  });
  Runtime::get().loop().addStep(FramePhase::Render, [&] {
    if (k >= 0) drawn.push_back(cover->currentFrame());
  });
  h.step(30);
  const std::vector<int> expectSeen = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 11, 11, 11, 11, 11,
                                       11, 11, 11, 11, 11, 11, 11, 12, 13, 14, 15, 16, 17, 18, 18};
  EXPECT_EQ(seen, expectSeen);
  std::vector<int> expectDrawn = expectSeen;
  expectDrawn[8] = 11;  // held on 11 in the swap frame
  EXPECT_EQ(drawn, expectDrawn);
  EXPECT_EQ(cover->parent(), nullptr);  // removed itself on frame 18
  EXPECT_FALSE(cover->isPlaying());
}

TEST_F(Timeline, AThrowingScriptIsTracedAndTheClipPlaysOn) {
  auto clip = make("three");
  clip->addFrameScript(2, [] { throw std::runtime_error("boom"); });
  h.step(4);
  EXPECT_TRUE(h.traced("frame script of frame 2 @ boom"));
  EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(Timeline, AScriptMayDropItsOwnClipAndOthers) {
  auto holder = std::make_shared<Sprite>();
  std::weak_ptr<MovieClip> weak;
  {
    auto clip = make("three");
    auto other = make("three");
    holder->addChild(clip);
    holder->addChild(other);
    weak = clip;
    clip->addFrameScript(2, [&holder, c = clip.get(), o = other.get()] {
      holder->removeChild(o);
      holder->removeChild(c);  // the last owner goes: the clip dies when its step ends
    });
  }
  const std::size_t before = MovieClip::liveClipCount();
  h.step(3);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(MovieClip::liveClipCount(), before - 2);
}

TEST_F(Timeline, AChildOfAMissingSymbolIsTracedAndLeftOut) {
  auto clip = make("broken");
  EXPECT_EQ(clip->getChildByName("ghost"), nullptr);
  EXPECT_NE(clip->getChildByName("real"), nullptr);
  EXPECT_TRUE(h.traced("no art symbol \"nowhere\""));
  h.step(2);  // and it plays
  EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(Timeline, AClipOfAMissingSymbolIsAnEmptyClipOfOneFrame) {
  MovieClip clip("absent");
  EXPECT_EQ(clip.totalFrames(), 1);
  EXPECT_TRUE(h.traced("no clip symbol \"absent\""));
}

TEST_F(Timeline, LabelsNameFramesAndAnUnknownLabelChangesNothing) {
  auto clip = make("five");
  clip->gotoAndStop(5);
  EXPECT_EQ(clip->currentLabel(), "four");
  EXPECT_EQ(clip->currentFrameLabel(), "");
  clip->gotoAndStop("nope");
  EXPECT_EQ(clip->currentFrame(), 5);
  EXPECT_TRUE(h.traced("no frame label \"nope\""));
}

}  // namespace
