// The four stage-select pop-ups on the headless stage with their own art, the real tap registry,
// the bitmap cache, the shipped stage table and the sound service: each is tapped on every frame of
// its timeline, and only its input frame acts; the stage pop-up's contents and its same-number
// rule; the rating pop-up's answers, its OK and the review page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SelectWorld.h"
#include "framework/MyUtil.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/TextField.h"
#include "runtime/platform/Browser.h"
#include "screens/KaihoPop.h"
#include "screens/ReviewPop.h"
#include "screens/StagePop.h"
#include "screens/TKaihoPop.h"

namespace {

// One pop-up kind under test, made fresh and opened by the case.
struct Opened {
  std::shared_ptr<BasePop> pop;
  // Reads the result through the concrete type, because pop is held only as a BasePop.
  std::function<int()> closeFlg;
};

struct ButtonCase {
  const char* what;
  std::function<Opened(rt::Sprite&)> open;
  const char* button;     // path under the pop-up
  int inputFrame;
  int lastFrame;
  const char* effect;     // the one effect of an accepted tap
  int closeFlg;           // the result after it
  // What _is_stat() must answer right after the accepted tap: 1 while the pop-up still takes
  // input, 0 once it has been answered.
  int statAfter;
  bool closes;            // the close run plays to the last frame, which hides the pop-up
};

// Adds the pop-up to root under the name "pop", which all button and text paths start with, and
// only then opens it. The returned closure holds a raw pointer, so it may be called only while the
// pop-up is alive; the shared pointer in the same Opened keeps it so.
template <class P, class F>
Opened make(rt::Sprite& root, F openIt) {
  auto pop = std::make_shared<P>();
  pop->setName("pop");
  root.addChild(pop);
  openIt(*pop);
  P* raw = pop.get();
  return {pop, [raw] { return raw->close_flg; }};
}

Opened stagePop(rt::Sprite& root) {
  return make<StagePop>(root, [](StagePop& p) { p._open(1, 2, 1); });
}
Opened kaihoPop(rt::Sprite& root, int keys) {
  // The stage and key kind are fixed and only the number of keys held varies, since that decides
  // whether the unlock is accepted or refused.
  return make<KaihoPop>(root, [keys](KaihoPop& p) { p._open(1, 2, 1, keys); });
}
Opened tkaihoPop(rt::Sprite& root) {
  return make<TKaihoPop>(root, [](TKaihoPop& p) { p._open(); });
}
Opened reviewPop(rt::Sprite& root) {
  auto pop = std::make_shared<ReviewPop>();
  pop->setName("pop");
  root.addChild(pop);
  // The result is a constant 0, so for the rating rows the closeFlg checks hold whatever the tap
  // does; their effect and _is_stat() carry the test.
  return {pop, [] { return 0; }};
}

// Fixture for the pop-up tests. Page openings are recorded instead of carried out, and each pop-up
// handed to keep or pushed to made is released when the test ends.
class SelectPopsTest : public SelectWorld {
 protected:
  // Effects a tap can cause: every play but the rating pop-up's own chime on its frame 12.
  std::size_t tapEffects() const { return playedAny() - played("SE_OKU"); }
  SelectPopsTest() {
    rt::Browser::setMode(rt::Browser::Mode::Record);
    rt::Browser::setAppSchemes(MyUtil::appSchemes());
    // The recorder is static and outlives a test, so pages opened by an earlier one would
    // otherwise be counted here.
    rt::Browser::clearRecorded();
    // This becomes the host in the review page address that the rating test expects.
    main->domain = "api.example.test";
  }
  ~SelectPopsTest() override {
    for (auto& p : made) p->_remove();
  }
  template <class P>
  P* keep(Opened o) {
    // This share keeps the pop-up alive after a test takes it off root, so the raw pointer
    // returned here stays valid until made is cleared or the fixture ends.
    made.push_back(o.pop);
    return dynamic_cast<P*>(o.pop.get());
  }
  std::string textAt(const std::string& path) const {
    auto* field = dynamic_cast<rt::TextField*>(harness.find(path));
    // A missing field gives a marker text, so a wrong path fails the comparison with a readable
    // message instead of a crash.
    return field ? field->text() : "<none>";
  }
  // The picture a holder shows (its only picture child).
  const rt::Bitmap* pictureIn(const std::string& path) const {
    // The answer is null both when the path leads to no container and when no direct child is a
    // bitmap; the release test relies on the second.
    auto* holder = dynamic_cast<rt::DisplayObjectContainer*>(harness.find(path));
    if (!holder) return nullptr;
    for (int i = 0; i < holder->numChildren(); ++i) {
      if (auto* b = dynamic_cast<const rt::Bitmap*>(holder->getChildAt(i))) return b;
    }
    return nullptr;
  }

  std::vector<std::shared_ptr<BasePop>> made;
};

// Runs every case twice, tapping the same button all along the timeline and comparing the effect
// count before and after each tap. On any frame but the input frame the count must not move; on
// the input frame the first tap that plays something is checked against the row of the table.
TEST_F(SelectPopsTest, OnlyTheInputFrameTakesATap) {
  const std::vector<ButtonCase> cases = {
      {"stage pop-up, start", stagePop, "s5._btn", 48, 54, "SE_BUTTON", 1, 0, false},
      {"stage pop-up, close", stagePop, "s6._btn", 48, 54, "SE_TOZIRU", 0, 0, true},
      {"unlock pop-up with a key, unlock", [](rt::Sprite& r) { return kaihoPop(r, 1); }, "s5._btn", 33, 39, "SE_BUTTON",
       1, 0, true},
      {"unlock pop-up, close", [](rt::Sprite& r) { return kaihoPop(r, 1); }, "s6._btn", 33, 39, "SE_TOZIRU", 0, 0, true},
      {"unlock pop-up with no key, unlock", [](rt::Sprite& r) { return kaihoPop(r, 0); }, "s5._btn", 33, 39,
       "SE_OSENAI", 0, 1, false},
      {"final unlock pop-up, unlock", tkaihoPop, "s5._btn", 33, 39, "SE_BUTTON", 1, 0, true},
      {"final unlock pop-up, close", tkaihoPop, "s6._btn", 33, 39, "SE_TOZIRU", 0, 0, true},
      {"rating pop-up, review", reviewPop, "_anim.one_a.btn_review", 20, 27, "SE_BUTTON", 0, 1, false},
      {"rating pop-up, decline", reviewPop, "_anim.one_a.btn_sinai", 20, 27, "SE_BUTTON", 0, 1, false},
  };
  for (const ButtonCase& c : cases) {
    // A tap takes two frames, so two runs, one frame apart, tap on every frame of the timeline.
    for (int offset : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (offset ? ", odd frames" : ", even frames"));
      Opened o = c.open(*root);
      made.push_back(o.pop);
      harness.step(offset);
      const std::string button = std::string("pop.") + c.button;
      int accepted = 0;
      // At two frames a tap, 40 taps cover 80 frames, more than the longest timeline here (54).
      for (int guard = 0; guard < 40; ++guard) {
        const std::size_t before = tapEffects();
        // Read before the tap, because an accepted answer can itself turn this to 0 and the tap
        // would then look as if it had come too late.
        const int statBefore = o.pop->_is_stat();
        ASSERT_TRUE(harness.tapOn(button)) << button;
        const int frameAtTap = o.pop->currentFrame();  // the callback runs on this frame
        settle();
        const std::size_t now = tapEffects();
        // A tap must stay silent if it lands off the input frame, or if the pop-up had stopped
        // taking input or is hidden. For the stage pop-up that means every frame but 48.
        if (frameAtTap != c.inputFrame || statBefore != 1 || !o.pop->visible()) {
          EXPECT_EQ(now, before) << "a tap on frame " << frameAtTap << " plays nothing";
          // Once a tap has been accepted the result may rightly be non-zero, so it is checked for
          // 0 only before that.
          if (accepted == 0) {
            EXPECT_EQ(o.closeFlg(), 0) << "frame " << frameAtTap;
          }
        } else if (now > before) {
          ++accepted;
          EXPECT_EQ(now, before + 1) << "one effect per accepted tap";
          // The sound log is cleared at the end of each run, so the plays of this effect equal the
          // taps accepted in this run.
          EXPECT_EQ(played(c.effect), static_cast<std::size_t>(accepted));
          EXPECT_EQ(o.closeFlg(), c.closeFlg);
          EXPECT_EQ(o.pop->_is_stat(), c.statAfter);
          // A refused unlock leaves _is_stat() at 1, so the loop goes round until three refusals
          // are counted; every other answer ends it at the first.
          if (std::string(c.effect) == "SE_OSENAI" && accepted < 3) continue;  // a refusal may be repeated
          break;
        }
      }
      ASSERT_GE(accepted, 1) << "the input frame takes the tap";
      // After the answer: more taps do nothing, and the pop-up closes or stays as it should.
      const std::size_t after = tapEffects();
      int tapped = 0;
      for (int i = 0; i < 6; ++i) {
        if (!harness.tapOn(button)) break;  // the rating answers leave with their frame
        settle();
        ++tapped;
      }
      if (c.statAfter == 1 && std::string(c.effect) == "SE_OSENAI") {
        // Without a key the pop-up stays open, so each further tap is refused aloud: six taps add
        // six effects.
        EXPECT_EQ(tapEffects(), after + tapped) << "each refused unlock says so";
      } else {
        EXPECT_EQ(tapEffects(), after) << "no second answer";
      }
      // Twelve frames are enough for a close run, which is six frames long in the closing rows (48
      // to 54, 33 to 39).
      harness.step(12);
      if (c.closes) {
        EXPECT_EQ(o.pop->currentFrame(), c.lastFrame);
        EXPECT_FALSE(o.pop->visible());
      } else if (c.inputFrame != 20) {
        EXPECT_EQ(o.pop->currentFrame(), c.inputFrame) << "it rests on its input frame";
        EXPECT_TRUE(o.pop->visible());
      }
      o.pop->_remove();
      root->removeChild(o.pop.get());
      sounds.clear();
      // The rating answers set this flag to 1, so it goes back to 0 before the next run.
      store->data->set("reviewFlg", 0);
    }
  }
}

TEST_F(SelectPopsTest, TheUnlockButtonIsDimmedWithoutAKey) {
  auto* pop = keep<KaihoPop>(kaihoPop(*root, 0));
  auto* btn = harness.find("pop.s5._btn");
  ASSERT_NE(btn, nullptr);
  ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == KaihoPop::kInputFrame; }, 60));
  // Taken from the pop-up's own constant through the same helper, so the test follows a change of
  // the dimming strength.
  const double dimmed = MyUtil::lightness(KaihoPop::kDimmed).redMultiplier;
  EXPECT_DOUBLE_EQ(btn->colorTransform().redMultiplier, dimmed) << "at rest";
  // Press and release are sent separately, a frame apart, so that the colour can be checked while
  // the button is held down.
  harness.press(rt::Harness::centreOf(*btn));
  harness.step();
  EXPECT_DOUBLE_EQ(btn->colorTransform().redMultiplier, dimmed) << "while pressed";
  harness.release(rt::Harness::centreOf(*btn));
  harness.step();
  settle();
  EXPECT_EQ(played("SE_OSENAI"), 1u);
  EXPECT_EQ(pop->close_flg, 0);
  EXPECT_EQ(pop->_is_stat(), 1);

  // Opened again with a key, the button is plain.
  pop->_open(1, 3, 1, 2);
  EXPECT_DOUBLE_EQ(btn->colorTransform().redMultiplier, 1);
  EXPECT_EQ(pop->my_world, 1);
  EXPECT_EQ(pop->my_stage, 3);
  EXPECT_EQ(pop->siyo_key, 1);
}

TEST_F(SelectPopsTest, UnlockPopUpsShowTheStage) {
  auto* pop = keep<KaihoPop>(kaihoPop(*root, 1));
  EXPECT_EQ(played("SE_HIRAKU"), 1u);
  // The number runs through all worlds, five stages each: 1_2 gives (1 - 1) * 5 + 2 = 2, and 6_5
  // below gives 5 * 5 + 5 = 30.
  EXPECT_EQ(textAt("pop.s3.no_mc.no_txt"), "No.02");
  EXPECT_EQ(textAt("pop.s3.name_txt"), main->_tables->getStageData(1, 2, 1));
  EXPECT_EQ(pictureIn("pop.syurui_mc.kagi_mc")->bitmapData(), main->bitmapDataMaster->getKagi(1));
  EXPECT_EQ(pictureIn("pop.hako_mc.hako_mc")->bitmapData(), main->bitmapDataMaster->getHako(1, 2, 1));
  EXPECT_TRUE(harness.find("pop.hako_mc.kagi_mc")->visible()) << "its padlock";
  pop->_open(6, 5, 3, 1);
  EXPECT_EQ(textAt("pop.s3.no_mc.no_txt"), "No.30");

  // Both pop-ups are named "pop", so the first has to leave root before the paths can mean the
  // second.
  root->removeChild(pop);
  auto* fin = keep<TKaihoPop>(tkaihoPop(*root));
  (void)fin;
  EXPECT_EQ(textAt("pop.s3.no_mc.no_txt"), "No.???");
  EXPECT_EQ(textAt("pop.s3.name_txt"), "???");
  EXPECT_TRUE(harness.find("pop.hako_mc.hako_mc")->visible()) << "the final box revealed";
  // The final box needs one key of each of the three kinds, so every kind has its own key picture
  // and its own padlock.
  for (int kind = 1; kind <= 3; ++kind) {
    const std::string n = std::to_string(kind);
    EXPECT_EQ(pictureIn("pop.syurui_mc_" + n + ".kagi_mc")->bitmapData(), main->bitmapDataMaster->getKagi(kind));
    EXPECT_TRUE(harness.find("pop.hako_mc.kagi_mc_" + n)->visible());
    EXPECT_EQ(pictureIn("pop.hako_mc.kagi_mc_" + n)->bitmapData(), main->bitmapDataMaster->getZyoMae(kind));
  }
}

TEST_F(SelectPopsTest, StagePopUpShowsCountAndPicture) {
  const std::string parts = main->_tables->getStageData(2, 3, 4);
  // Five parts are placed in the save for all three cases; the cleared one must still show 0, so
  // its count cannot come straight from this slot.
  store->data->get("back_data")[2][3].set(0, 5);
  struct Case {
    const char* what;
    int state;
    std::string count;
    int variant;  // view_W_S_variant
    double scale;
    double left, top;
  };
  // The finished object is centred by its own size, so its expected corner is worked out from the
  // picture: one 200 wide would sit at x -100. The unfinished one has a fixed corner and is
  // enlarged 1.5 times.
  const auto finished = main->bitmapDataMaster->getHirakuAnimBmp(2, 3, 3);
  const std::vector<Case> cases = {
      {"cleared: nothing placed, the finished object", 3, "0/" + parts, 3, 1, -finished->width() / 2.0,
       -finished->height() / 2.0},
      {"in progress: the parts placed, the unfinished object", 2, "5/" + parts, 2, 1.5, -170, -130},
      {"new: the parts placed (none)", 0, "5/" + parts, 2, 1.5, -170, -130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* pop = keep<StagePop>(make<StagePop>(*root, [&](StagePop& p) { p._open(2, 3, c.state); }));
    EXPECT_EQ(textAt("pop.s3.no_mc.no_txt"), "No.08");
    EXPECT_EQ(textAt("pop.s3.name_txt"), main->_tables->getStageData(2, 3, 1));
    EXPECT_EQ(textAt("pop.s3.nokori_txt"), c.count);
    const rt::Bitmap* pic = pictureIn("pop.hatena._anim");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->bitmapData(), main->bitmapDataMaster->getHirakuAnimBmp(2, 3, c.variant));
    EXPECT_DOUBLE_EQ(pic->scaleX(), c.scale);
    EXPECT_DOUBLE_EQ(pic->x(), c.left);
    EXPECT_DOUBLE_EQ(pic->y(), c.top);
    // The stage table holds text, so the backdrop number in column 11 is converted before the
    // picture is looked up.
    const int bg = std::stoi(main->_tables->getStageData(2, 3, 11));
    EXPECT_EQ(pictureIn("pop.s3._haikei")->bitmapData(), main->bitmapDataMaster->getHaikeiBmp(bg));
    root->removeChild(pop);
  }
}

// Only the stage number is compared with select_stage, not the world. Opening 2_3 over 1_3
// therefore changes nothing: no second sound, the same frame and still No.03.
TEST_F(SelectPopsTest, StagePopUpIgnoresTheStageNumberItShows) {
  auto* pop = keep<StagePop>(make<StagePop>(*root, [](StagePop& p) { p._open(1, 3, 1); }));
  EXPECT_EQ(pop->select_stage, 3);
  ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == StagePop::kInputFrame; }, 60));
  pop->_open(2, 3, 1);  // the same stage number in another world
  EXPECT_EQ(played("SE_HIRAKU"), 1u);
  EXPECT_EQ(pop->currentFrame(), StagePop::kInputFrame);
  EXPECT_EQ(textAt("pop.s3.no_mc.no_txt"), "No.03");

  pop->_open(1, 4, 1);  // another stage while open: the open run again, the backdrop not replayed
  EXPECT_EQ(played("SE_HIRAKU"), 2u);
  EXPECT_EQ(pop->currentFrame(), 2);
  EXPECT_EQ(textAt("pop.s3.no_mc.no_txt"), "No.04");
  auto* backdrop = dynamic_cast<rt::MovieClip*>(harness.find("pop._haikei"));
  ASSERT_NE(backdrop, nullptr);
  // A backdrop started again would be at frame 2, as it is at the end of this test; a later frame
  // shows that it kept running.
  EXPECT_GT(backdrop->currentFrame(), 2);

  ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == StagePop::kInputFrame; }, 60));
  ASSERT_TRUE(harness.tapOn("pop.s6._btn"));
  settle();
  // The close button sets select_stage back to 0, which no stage number equals, so the next _open
  // is never taken for a repeat.
  EXPECT_EQ(pop->select_stage, 0);
  EXPECT_EQ(backdrop->currentFrame(), 49) << "the backdrop closes with it";
  // The close run must reach its last frame first, because the backdrop is replayed only for a
  // pop-up that has closed.
  ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == StagePop::kLastFrame; }, 20));
  pop->_open(2, 3, 1);
  EXPECT_EQ(played("SE_HIRAKU"), 3u) << "after the close button it opens for 2_3";
  EXPECT_EQ(textAt("pop.s3.no_mc.no_txt"), "No.08");
  EXPECT_TRUE(pop->visible());
  EXPECT_EQ(backdrop->currentFrame(), 2) << "a closed pop-up replays its backdrop";
}

TEST_F(SelectPopsTest, StagePopUpKeepsItsStageAfterAStart) {
  auto* pop = keep<StagePop>(make<StagePop>(*root, [](StagePop& p) { p._open(1, 3, 1); }));
  ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == StagePop::kInputFrame; }, 60));
  ASSERT_TRUE(harness.tapOn("pop.s5._btn"));
  settle();
  EXPECT_EQ(pop->close_flg, 1);
  // Only the reported result is cleared here; select_stage is still 3, so the next _open for stage
  // 3 is ignored. The close button, in contrast, would have reset it.
  pop->close_flg = 0;
  pop->_open(1, 3, 1);
  EXPECT_EQ(played("SE_HIRAKU"), 1u) << "a reported start keeps select_stage";
}

TEST_F(SelectPopsTest, RatingAnswersWriteTheFlagAndOpenTheReviewPageOnce) {
  auto* pop = keep<ReviewPop>(reviewPop(*root));
  EXPECT_EQ(pop->_is_stat(), 1);
  EXPECT_EQ(pop->currentFrame(), 1);
  EXPECT_FALSE(harness.find("pop._anim")->visible());
  EXPECT_TRUE(harness.find("pop._anim2")->visible());
  ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == ReviewPop::kInputFrame; }, 30));
  EXPECT_EQ(played("SE_OKU1"), 1u) << "on frame 12";

  EXPECT_TRUE(harness.find("pop._anim")->visible());
  EXPECT_FALSE(harness.find("pop._anim2")->visible());

  // OK before an answer: the button does not show yet, and a tap where it will be answers the
  // question instead.
  EXPECT_FALSE(harness.find("pop._anim.btn_ok")->visible());
  // The flush count before the tap shows that the answer changes the save map in memory only;
  // writing it to disk is left to a later flush.
  const int flushes = store->flushCount;
  ASSERT_TRUE(harness.tapOn("pop._anim.one_a.btn_review"));
  settle();
  EXPECT_EQ(store->data->get("reviewFlg").toInt(), 1);
  EXPECT_EQ(store->flushCount, flushes) << "written, not flushed";
  ASSERT_EQ(rt::Browser::recorded().size(), 1u);
  EXPECT_EQ(rt::Browser::recorded()[0], "https://api.example.test/api_v1/review.php?app_id=126");
  EXPECT_TRUE(harness.find("pop._anim.two_b")->visible());
  EXPECT_FALSE(harness.find("pop._anim.two_a")->visible());
  // The answer buttons leave with their frame of the inner clip, so the page cannot be opened a
  // second time from here.
  EXPECT_EQ(harness.find("pop._anim.one_a"), nullptr) << "the answers are gone, so nothing is answered twice";

  // The follow-up is still playing: OK does nothing.
  auto* anim = dynamic_cast<rt::MovieClip*>(harness.find("pop._anim"));
  ASSERT_LT(anim->currentFrame(), anim->totalFrames());
  const std::size_t before = playedAny();
  ASSERT_TRUE(harness.tapOn("pop._anim.btn_ok"));
  settle();
  // The tap itself takes frames, during which the follow-up may reach its end; silence is required
  // only if it is still playing afterwards.
  if (anim->currentFrame() < anim->totalFrames()) {
    EXPECT_EQ(playedAny(), before);
  }
  ASSERT_TRUE(harness.stepUntil([&] { return anim->currentFrame() == anim->totalFrames(); }, 20));
  // The pop-up's own timeline waits on its input frame while the inner clip plays, and OK works
  // only once that clip has reached its last frame.
  EXPECT_EQ(pop->currentFrame(), ReviewPop::kInputFrame);
  ASSERT_TRUE(harness.tapOn("pop._anim.btn_ok"));
  settle();
  EXPECT_EQ(pop->_is_stat(), 0);
  // One for the review answer and one for the accepted OK; the early OK added none.
  EXPECT_EQ(played("SE_BUTTON"), 2u);
  ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == ReviewPop::kLastFrame; }, 20));
  // Hiding the pop-up and moving it off the stage to x 3000 are checked two frames after the last
  // frame is reached.
  harness.step(2);
  EXPECT_FALSE(pop->visible());
  EXPECT_EQ(pop->x(), 3000);
  EXPECT_EQ(rt::Browser::recorded().size(), 1u);
}

TEST_F(SelectPopsTest, DecliningWritesTheFlagAndOpensNothing) {
  auto* pop = keep<ReviewPop>(reviewPop(*root));
  ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == ReviewPop::kInputFrame; }, 30));
  const int flushes = store->flushCount;
  ASSERT_TRUE(harness.tapOn("pop._anim.one_a.btn_sinai"));
  settle();
  // Declining sets the same flag to 1 as reviewing does; only the opened page and the follow-up
  // clip (two_a instead of two_b) tell them apart.
  EXPECT_EQ(store->data->get("reviewFlg").toInt(), 1);
  EXPECT_EQ(store->flushCount, flushes);
  EXPECT_TRUE(rt::Browser::recorded().empty());
  EXPECT_TRUE(harness.find("pop._anim.two_a")->visible());
  EXPECT_FALSE(harness.find("pop._anim.two_b")->visible());
}

TEST_F(SelectPopsTest, ReleasedPopUpsLetGoOfTapsAndPictures) {
  auto* pop = keep<StagePop>(make<StagePop>(*root, [](StagePop& p) { p._open(1, 3, 3); }));
  ASSERT_TRUE(harness.stepUntil([&] { return pop->currentFrame() == StagePop::kInputFrame; }, 60));
  // Counted on the input frame with the buttons still registered, so that the drop after _remove
  // can be seen.
  const std::size_t entries = main->myClickManager->size();
  pop->_remove();
  EXPECT_LT(main->myClickManager->size(), entries);
  EXPECT_EQ(pictureIn("pop.hatena._anim"), nullptr);
  EXPECT_EQ(pictureIn("pop.s3._haikei"), nullptr);
  // The pop-up is still on root, so the button is found and tapped, but its registration is gone
  // and no start is reported.
  ASSERT_TRUE(harness.tapOn("pop.s5._btn"));
  settle();
  EXPECT_EQ(pop->close_flg, 0);
  // Emptied so that the fixture does not call _remove on this pop-up a second time.
  made.clear();
}

}  // namespace
