// The stage select's flows end to end on the real game: unlocking with and without a key, the
// loop through the puzzle and back, replaying, the rating prompt, the final box, the panel change
// frame by frame, the sound switch and suspensions; the save file on disk read back each time.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "SelectGame.h"
#include "framework/MyClickManager.h"
#include "framework/MyUtil.h"
#include "puzzle/BackPop.h"
#include "puzzle/PuzzleRules.h"
#include "savedata/Tables.h"
#include "screens/KaihoPop.h"
#include "screens/ReviewPop.h"
#include "screens/SelectStar.h"
#include "screens/StagePop.h"
#include "screens/TKaihoPop.h"

namespace {

using selecttest::Progress;
using selecttest::SelectGame;

// Taps go to these positions and not to named clips, so the points must follow if the buttons are
// moved in the art.
constexpr rt::Point kPrevious{72, 954};
constexpr rt::Point kNext{568, 954};
constexpr rt::Point kSound{556, 59};

// Accepts a null parent and answers null for a missing or differently typed child, so callers can
// chain it without checking each step.
rt::MovieClip* clip(rt::DisplayObjectContainer* parent, const char* name) {
  return parent ? dynamic_cast<rt::MovieClip*>(parent->getChildByName(name)) : nullptr;
}
// The boxes are numbered through all panels, with the final box apart. The cast gives both
// branches of the choice a common pointer type, as the two box classes are different.
rt::MovieClip* stamp(SelectScene* s, int n) {
  return clip(n == SelectScene::kFinal ? static_cast<rt::DisplayObjectContainer*>(s->finalBox()) : s->box(n), "clear_mc");
}
bool shown(const rt::DisplayObject* obj) { return obj && obj->visible(); }
// The tests read column 3 for the star that fills, 4 for the number of parts and 5 for the key
// kind. The table holds text, hence the conversion.
int column(SelectGame& game, int w, int s, int c) { return std::stoi(game.app->_tables->getStageData(w, s, c)); }

// A box tapped and its pop-up's button tapped on the pop-up's input frame.
template <class Pop>
void answer(SelectGame& game, int box, Pop* (SelectScene::*pop)() const, const char* path) {
  // The pop-up is asked for after the tap because the tap is what brings it up. A failed ASSERT
  // here leaves this helper only, and the calling test carries on after it.
  game.tapBox(box);
  Pop* p = (game.scene()->*pop)();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(game.harness.stepUntil([&] { return p->currentFrame() == Pop::kInputFrame; }, 80));
  ASSERT_TRUE(game.tapOn(path));
}

// --- unlocking -------------------------------------------------------------------------------------

TEST(SelectFlows, AnUnlockKeepsTheSpentKeyThroughASuspensionAndBurstsAfterTheKeyArrives) {
  SelectGame game;
  game.toSelect();
  game.arrive();
  SelectScene* s = game.scene();
  answer<KaihoPop>(game, 1, &SelectScene::kaihoPop, "kaiho_pop.s5._btn");
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->kaiho_anim_stat == 2; }, 40));
  // Suspends in the middle of the key's run, at kaiho_anim_stat 2. The save must already hold both
  // halves of the unlock, the key gone and the stage at 0, so that a run ended here neither
  // returns the key nor loses the stage.
  game.suspend();
  EXPECT_EQ(rt::Value(game.saved()).get("kagi_su")[column(game, 1, 1, 5)].toInt(), 0) << "the suspension's save keeps the spent key";
  EXPECT_EQ(rt::Value(game.saved()).get("clear_data")[1][1].toInt(), 0);
  game.resume();
  // The burst starts in the frame in which the key shows its frame 45, and only once.
  rt::MovieClip* key = s->unlockClip(1);
  rt::MovieClip* burst = s->unlockClip(0);
  ASSERT_TRUE(key && burst);
  int keyFrameAtBurst = 0;
  // The burst waits on frame 2 until it is started. Checking right after each step catches the
  // key's frame in the same step in which the burst begins to play; the frame count only stops the
  // loop from running on for good.
  while (s->kaiho_anim_stat == 2 && burst->currentFrame() == 2 && game.harness.frames() < 2000) {
    game.harness.step();
    if (keyFrameAtBurst == 0 && burst->isPlaying()) keyFrameAtBurst = key->currentFrame();
  }
  EXPECT_EQ(keyFrameAtBurst, 45);
  EXPECT_TRUE(shown(s->box(1)->getChildByName("new_mc"))) << "the box shows itself unlocked";
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->ido_flg == 1; }, 120));
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.live() == SceneClass::of<GameScene>(); }, 300));
  EXPECT_EQ(game.app->NEXT_WORLD, 1);
  EXPECT_EQ(game.app->NEXT_STAGE, 1);
}

TEST(SelectFlows, AnUnlockWithoutAKeyOfItsKindSpendsNothing) {
  SelectGame game;
  Progress p;
  const int kind = column(game, 1, 1, 5);
  // The kind is read from the table and its count set to 0, so the case holds whatever key stage
  // 1_1 asks for.
  p.keys[kind] = 0;
  game.write(p);
  game.toSelect();
  game.arrive();
  SelectScene* s = game.scene();
  answer<KaihoPop>(game, 1, &SelectScene::kaihoPop, "kaiho_pop.s5._btn");
  auto* button = s->findByPath("kaiho_pop.s5._btn");
  EXPECT_DOUBLE_EQ(button->colorTransform().redMultiplier, MyUtil::lightness(KaihoPop::kDimmed).redMultiplier);
  EXPECT_EQ(game.played("SE_OSENAI"), 1u);
  // A granted unlock reaches its key animation within 40 frames in the test above, so 60 quiet
  // frames show that none was started. The locked state 100 is then checked in memory and on disk.
  game.harness.step(60);
  EXPECT_EQ(s->kaiho_anim_stat, 0);
  EXPECT_EQ(s->clear_data[1][1], 100);
  EXPECT_EQ(game.diskKeys(kind), 0);
  EXPECT_EQ(game.diskState(1, 1), 100);
  EXPECT_TRUE(shown(s->box(1)->getChildByName("kagi_mc")));
}

// --- the loop through the puzzle -------------------------------------------------------------------

TEST(SelectFlows, AFirstClearArrivesWithTheStampAndAReplayStartsEmpty) {
  SelectGame game;
  game.toSelect();
  game.arrive();
  // The stage is reached by a real unlock and cleared in the real puzzle, so the return to the
  // select screen carries the same saved values as in play.
  answer<KaihoPop>(game, 1, &SelectScene::kaihoPop, "kaiho_pop.s5._btn");
  game.clearTheStage();
  SelectScene* s = game.scene();
  EXPECT_EQ(s->target_pannel, 1);
  EXPECT_EQ(stamp(s, 1)->currentFrame(), 2) << "waits on frame 2 for the arrival";
  // Empties the sound record, so that the single stamp sound counted below can only come from this
  // arrival.
  game.sounds.clear();
  // The arrival: the stamp from frame 2 with its sound; taps refused until it rests.
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->fadePop()->_is_stat() == 0; }, 200));
  EXPECT_EQ(game.played("SE_0_0"), 1u);
  EXPECT_EQ(s->sukosi_delay, 1);
  ASSERT_NE(s->getChildByName("view_new"), nullptr);
  EXPECT_TRUE(shown(s->getChildByName("view_new"))) << "the gallery badge";
  EXPECT_TRUE(clip(s, "view_new")->isPlaying()) << clip(s, "view_new")->currentFrame() << " of " << clip(s, "view_new")->totalFrames() << " map " << game.app->so->data->get("view_new").toInt();
  int refused = 0;
  // A true _return_check() means that taps are refused. It is tested before each step, so it
  // covers the stamp's frames up to the one before the last.
  while (stamp(s, 1)->currentFrame() != stamp(s, 1)->totalFrames()) {
    EXPECT_TRUE(s->_return_check());
    game.harness.step();
    ++refused;
  }
  // Guards the loop above: had the stamp already been at rest, nothing would have been checked.
  EXPECT_GT(refused, 0);
  EXPECT_FALSE(s->_return_check()) << "open from the frame in which the stamp rests";
  EXPECT_EQ(s->reviewPop(), nullptr) << "one stage cleared: no rating prompt";

  // A replay: every slot of the cleared stage empty on disk, still cleared, the puzzle empty.
  answer<StagePop>(game, 1, &SelectScene::stagePop, "stage_pop.s5._btn");
  game.harness.step();
  const rt::Value disk(game.disk());
  // The loop includes both ends, so a stage with 20 parts has 21 slots checked, from 0 to 20, in
  // both save tables.
  const int parts = column(game, 1, 1, 4);
  for (const char* key : {"chudan_data", "back_data"}) {
    for (int i = 0; i <= parts; ++i) EXPECT_EQ(disk[key][1][1][i].toInt(), 0) << key << " " << i;
  }
  EXPECT_EQ(game.diskState(1, 1), 3);
  PuzzleDriver drive(game.harness, *game.app);
  ASSERT_TRUE(game.harness.stepUntil([&] { return drive.started(); }, 400));
  EXPECT_EQ(drive.scene()->rules()->placedCount(), 0);
}

TEST(SelectFlows, AStageInProgressKeepsItsPartsWhenStartedAgain) {
  SelectGame game;
  Progress p;
  // State 0 is unlocked and not yet opened, so the tap brings up the stage pop-up and not the
  // unlock one, and no key is needed.
  p.states[{1, 2}] = 0;
  game.write(p);
  game.toSelect();
  game.arrive();
  answer<StagePop>(game, 2, &SelectScene::stagePop, "stage_pop.s5._btn");
  PuzzleDriver drive(game.harness, *game.app);
  ASSERT_TRUE(game.harness.stepUntil([&] { return drive.started(); }, 400));
  drive.settle();
  int part = 0, place = 0;
  // nextMove() picks a part and its place for the driver to drop. One placed part is enough to
  // tell a resumed puzzle from an emptied one.
  ASSERT_TRUE(drive.nextMove(part, place));
  drive.drop(part, place);
  ASSERT_EQ(drive.scene()->rules()->placedCount(), 1);
  // Back through the leave dialog.
  game.tapAt({62, 60});
  ASSERT_TRUE(game.harness.stepUntil([&] { return drive.scene()->backPop() && drive.scene()->backPop()->currentFrame() == BackPop::kInputFrame; }, 80));
  game.tapAt({200, 770});
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.live() == SceneClass::of<SelectScene>() && game.scene(); }, 400));
  game.arrive();
  EXPECT_EQ(game.scene()->target_pannel, 1) << "back on the panel of the stage last started";
  answer<StagePop>(game, 2, &SelectScene::stagePop, "stage_pop.s5._btn");
  // game.puzzle() is tested first, so the driver is not asked about a puzzle until the new scene
  // is there.
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.puzzle() && drive.started(); }, 400));
  EXPECT_EQ(drive.scene()->rules()->placedCount(), 1);
}

// --- the rating prompt -----------------------------------------------------------------------------

struct PromptCase {
  // The cases turn on three things: at least three cleared stages, no earlier answer, and
  // store-review mode being off. With justCleared the save also names the last clear, which makes
  // the prompt wait for the stamp.
  const char* what;
  int cleared;
  int reviewFlg;
  bool justCleared;  // the third stage was cleared for the first time just now
  bool reviewMode;   // store-review mode: sinsaCheck answers false
  bool offered;
};

class RatingPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(RatingPrompt, IsOfferedOncePerVisitAfterTheStamp) {
  const PromptCase& c = GetParam();
  SelectGame game;
  // The scripted ads have to be in place before the select screen opens, because the offer is
  // decided during the visit's arrival.
  if (c.reviewMode) game.useAds(std::make_unique<spine::ScriptedAds>()).sinsa = true;
  Progress p;
  p.cleared(c.cleared);
  p.reviewFlg = c.reviewFlg;
  if (c.justCleared) {
    // The first five stages belong to world 1, so the count of cleared stages is also the number
    // of the latest one: three cleared means 1_3, which is box 3.
    p.clearWorld = 1;
    p.clearStage = c.cleared;
  }
  game.write(p);
  game.toSelect();
  SelectScene* s = game.scene();
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->fadePop() && s->fadePop()->_is_stat() == 0; }, 200));
  if (c.justCleared) {
    // Offered in the frame in which the stamp comes to rest, not before.
    rt::MovieClip* st = stamp(s, c.cleared);
    // The loop ends on the stamp's last frame without a further step, so the check after it sees
    // the very frame in which the prompt has to appear.
    while (st->currentFrame() != st->totalFrames() && game.harness.frames() < 2000) {
      EXPECT_EQ(s->reviewPop(), nullptr) << "stamp frame " << st->currentFrame();
      game.harness.step();
    }
  }
  EXPECT_EQ(s->reviewPop() != nullptr, c.offered);
  EXPECT_EQ(s->review_flg, 0);
  if (!c.offered) return;
  // Answered: once per visit, never again.
  ReviewPop* pop = s->reviewPop();
  ASSERT_TRUE(game.harness.stepUntil([&] { return pop->currentFrame() == ReviewPop::kInputFrame; }, 60));
  ASSERT_TRUE(game.tapOn("review_pop._anim.one_a.btn_sinai"));
  // The answer is held in the save map while the file still has 0. It reaches the disk with a
  // later save.
  EXPECT_EQ(game.app->so->data->get("reviewFlg").toInt(), 1);
  EXPECT_EQ(game.diskInt("reviewFlg"), 0) << "the answer only writes the map";
  auto* follow = clip(pop, "_anim");
  ASSERT_TRUE(game.harness.stepUntil([&] { return follow->currentFrame() == follow->totalFrames(); }, 60));
  ASSERT_TRUE(game.tapOn("review_pop._anim.btn_ok"));
  ASSERT_TRUE(game.harness.stepUntil([&] { return !pop->visible(); }, 30));
  // Changing the panel and coming back gives the screen another chance to offer the prompt within
  // the visit. The same pop-up object must still be there, hidden.
  game.tapAt(kNext);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->move_stat == 0; }, 60));
  game.tapAt(kPrevious);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->move_stat == 0; }, 60));
  EXPECT_EQ(s->reviewPop(), pop) << "no second prompt in the visit";
  EXPECT_TRUE(!pop->visible());
  // A new visit builds a new scene, so what keeps the prompt away now is the stored answer and not
  // the old pop-up.
  game.revisit();
  EXPECT_EQ(game.scene()->review_flg, 0);
  EXPECT_EQ(game.scene()->reviewPop(), nullptr) << "never again after an answer";
}

INSTANTIATE_TEST_SUITE_P(
    SelectFlows, RatingPrompt,
    ::testing::Values(PromptCase{"three cleared: on arrival", 3, 0, false, false, true},
                      PromptCase{"the third just cleared: after its stamp", 3, 0, true, false, true},
                      PromptCase{"two cleared: none", 2, 0, false, false, false},
                      PromptCase{"answered before: none", 5, 1, false, false, false},
                      PromptCase{"store-review mode: none", 3, 0, true, true, false}),
    [](const auto& info) {
      // Test names may not hold spaces or punctuation, so these become underscores: "two cleared:
      // none" turns into "two_cleared__none". The descriptions must stay different after that
      // replacement.
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// --- the final box -------------------------------------------------------------------------------

TEST(SelectFlows, TheThirtiethClearRevealsTheFinalBoxWhileTapsWait) {
  SelectGame game;
  game.write(selecttest::thirtiethJustCleared());
  game.toSelect();
  SelectScene* s = game.scene();
  // last_kumipa_flg steps through the sequence: 1 when the visit starts, 30 while the stamp is
  // awaited, 200 when the panel slides, and 0 when the reveal is over.
  EXPECT_EQ(s->last_kumipa_flg, 1);
  EXPECT_EQ(game.diskInt("last_kumipa_flg"), 1) << "flushed when the visit starts";
  EXPECT_FALSE(shown(s->finalBox()->getChildByName("hako_mc"))) << "not revealed yet";
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->fadePop()->_is_stat() == 0; }, 200));
  EXPECT_EQ(s->target_pannel, 2);
  EXPECT_EQ(s->last_kumipa_flg, 30) << "waits for the stamp of 6_5";
  game.sounds.clear();
  // Frame by frame: the phases, the panel change, the sounds, and the gate.
  int slideFrom = 0, ended = 0, openedAt = 0;
  std::vector<int> okuFrames;
  // Records the first frame of each phase and stops when taps are accepted again. If the slide
  // began in frame S, the drop-in sounds at S + 11, the reveal at S + 21, the sequence ends at S +
  // 31 and taps open at S + 32.
  for (int f = 1; f <= 200 && openedAt == 0; ++f) {
    // The count is taken before the step, so a sound is put down to the frame that played it.
    const std::size_t before = game.played("SE_OKU");
    game.harness.step();
    if (game.played("SE_OKU") > before) okuFrames.push_back(f);
    if (slideFrom == 0 && s->last_kumipa_flg == 200) slideFrom = f;
    if (ended == 0 && s->last_kumipa_flg == 0) ended = f;
    if (!s->_return_check()) openedAt = f;
  }
  ASSERT_GT(slideFrom, 0);
  ASSERT_EQ(okuFrames.size(), 2u) << "the drop-in and the reveal";
  EXPECT_EQ(okuFrames[0] - slideFrom, 11) << "10 frames of slide";
  EXPECT_EQ(okuFrames[1] - okuFrames[0], 10) << "11 frames of drop-in, the landing frame starting the reveal";
  EXPECT_EQ(ended - okuFrames[1], 10) << "10 frames of reveal";
  EXPECT_EQ(openedAt, ended + 1) << "taps wait one frame longer, until the stamp's wait is released";
  EXPECT_EQ(s->target_pannel, 3);
  HakoMC31* fin = s->finalBox();
  EXPECT_TRUE(shown(fin->getChildByName("hako_mc")));
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(shown(fin->getChildByName("kagi_mc_" + std::to_string(k))));
  // The screen has taken the finished reveal back from 2 to 0; while it stood at 2 the box would
  // not drop in again.
  EXPECT_EQ(fin->hako_stat, 0);
}

TEST(SelectFlows, AVisitAfterTheRevealShowsTheFinalBoxAtOnce) {
  SelectGame game;
  // The run ended during the reveal: the save still names the last clear.
  Progress p = selecttest::thirtiethJustCleared();
  // The save still names 6_5 as just cleared, which by itself would ask for the reveal. The flag
  // being 1 already is what holds it back, and the box must then show its picture and padlocks
  // from the start.
  p.lastKumipa = 1;
  game.write(p);
  game.toSelect();
  SelectScene* s = game.scene();
  EXPECT_EQ(s->last_kumipa_flg, 0) << "the reveal runs once";
  EXPECT_TRUE(shown(s->finalBox()->getChildByName("hako_mc")));
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(shown(s->finalBox()->getChildByName("kagi_mc_" + std::to_string(k))));
}

// The key counts are indexed by kind, 1 to 3, and entry 0 is not read.
struct FinalUnlockCase {
  const char* what;
  int keys[4];
  bool spent;
};

class FinalUnlock : public ::testing::TestWithParam<FinalUnlockCase> {};

TEST_P(FinalUnlock, SpendsOneKeyOfEachKindOrNothing) {
  const FinalUnlockCase& c = GetParam();
  SelectGame game;
  Progress p;
  p.cleared(30);
  // With thirty stages cleared the rating prompt and the reveal would both be due. These two flags
  // mark them as done, so nothing stands between the arrival and the tap on the final box.
  p.reviewFlg = 1;
  p.lastKumipa = 1;
  for (int k = 1; k <= 3; ++k) p.keys[k] = c.keys[k];
  game.write(p);
  game.toSelect();
  game.arrive();
  SelectScene* s = game.scene();
  game.tapAt(kPrevious);  // from panel 1 back to panel 3
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->target_pannel == 3 && s->move_stat == 0; }, 60));
  answer<TKaihoPop>(game, SelectScene::kFinal, &SelectScene::tkaihoPop, "tkaiho_pop.s5._btn");
  game.harness.step();
  EXPECT_EQ(game.app->NEXT_WORLD, 7);
  EXPECT_EQ(game.app->NEXT_STAGE, 1);
  // A refusal must leave the kinds that were in stock untouched too: with keys 1, 0, 1 the disk
  // still holds 1, 0, 1 and not 0, 0, 0.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(game.diskKeys(k), c.keys[k] - (c.spent ? 1 : 0)) << k;
  EXPECT_EQ(game.diskState(7, 1), c.spent ? 0 : 100);
  if (c.spent) {
    ASSERT_TRUE(game.harness.stepUntil([&] { return s->kaiho_anim_stat == 2; }, 40));
    // The final box sends off three key clips together, where a plain box has one.
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(s->unlockClip(k)->isPlaying()) << "key " << k;
    ASSERT_TRUE(game.harness.stepUntil([&] { return game.live() == SceneClass::of<GameScene>(); }, 400));
  } else {
    game.harness.step(60);
    EXPECT_EQ(s->kaiho_anim_stat, 0);
    EXPECT_TRUE(shown(s->finalBox()->getChildByName("kagi_mc_1")));
    game.revisit();
    EXPECT_EQ(game.scene()->target_pannel, 3) << "the refused unlock named 7_1 as the stage to start";
  }
}

// The test names come from the spent flag alone, so there can be one case of each outcome; another
// would repeat a name.
INSTANTIATE_TEST_SUITE_P(SelectFlows, FinalUnlock,
                         ::testing::Values(FinalUnlockCase{"one of each", {0, 1, 1, 1}, true},
                                           FinalUnlockCase{"none of the second kind", {0, 1, 0, 1}, false}),
                         [](const auto& info) { return info.param.spent ? "Spent" : "Refused"; });

// --- the panel change ------------------------------------------------------------------------------

TEST(SelectFlows, TwoPanelChangesFrameByFrame) {
  SelectGame game;
  game.toSelect();
  game.arrive();
  SelectScene* s = game.scene();
  // Goes to panel 2 and back to 1. Each change plays seven sounds, and se_no fits a count running
  // round 1 to 5: after 3, seven more make 10, which wraps to 5.
  for (const auto& [button, to, seAfter] : {std::tuple{kNext, 2, 3}, std::tuple{kPrevious, 1, 5}}) {
    SCOPED_TRACE(to);
    const int from = s->target_pannel;
    auto* leaving = dynamic_cast<rt::MovieClip*>(s->getChildByName("itiran_" + std::to_string(from)));
    const double x0 = leaving->x();
    game.harness.tap(button);
    // Two milliseconds deliver the tap without using up a frame, so k = 1 below is truly the first
    // frame of the slide.
    game.harness.advanceMs(2);
    ASSERT_EQ(s->target_pannel, to);
    ASSERT_EQ(s->move_stat, to == 2 ? 2 : 1);
    // At the start of the change the first star of all fifteen positions must show picture 1, the
    // unfilled one. A missing star yields 0 and fails the comparison instead of being
    // dereferenced.
    for (int p = 1; p <= 15; ++p) EXPECT_EQ(s->findByPath("itiran_no.no_" + std::to_string(p) + "_1") ? dynamic_cast<SelectStar*>(s->findByPath("itiran_no.no_" + std::to_string(p) + "_1"))->shown() : 0, 1);
    for (int k = 1; k <= 10; ++k) {
      game.harness.step();
      // Nine frames move the panel by 10 units and fade it by a tenth each. The tenth frame ends
      // the slide by parking the panel at x = 3000, so it is checked separately below.
      if (k < 10) {
        EXPECT_DOUBLE_EQ(leaving->x(), x0 + (to == 2 ? -10 : 10) * k) << k;
        EXPECT_NEAR(leaving->alpha(), 1 - 0.1 * k, 1e-9) << k;
      }
    }
    EXPECT_EQ(leaving->x(), 3000);
    EXPECT_FALSE(leaving->visible());
    EXPECT_EQ(s->move_stat, 3);
    // The drop-in: position p starts in frame MOVE_DALAY[p] with its stars; the last lands in 24.
    std::vector<int> soundFrames;
    // Sixteen entries, so that positions 1 to 15 can be used as indexes directly.
    std::vector<int> startedIn(16, 0);
    int frames = 0;
    while (s->move_stat == 3 && frames < 40) {
      const std::size_t before = game.played("SE_OKU");
      game.harness.step();
      ++frames;
      if (game.played("SE_OKU") > before) soundFrames.push_back(frames);
      for (int p = 1; p <= 15; ++p) {
        // Boxes are numbered fifteen to a panel, so position 1 of panel 2 is box 16. On the way
        // back, the boxes of panel 1 have landed once already and must be idle again, or they
        // would all count as started in frame 1.
        HakoMC* b = s->box(15 * (to - 1) + p);
        if (startedIn[p] == 0 && b->_is_stat() > 0) {
          startedIn[p] = frames;
          const int d = column(game, b->world(), b->stage(), 3);
          auto* star = dynamic_cast<SelectStar*>(s->findByPath("itiran_no.no_" + std::to_string(p) + "_" + std::to_string(d)));
          EXPECT_EQ(star->shown(), 2) << "position " << p << " filled as it starts";
        }
      }
    }
    // The last position has a delay of 14 and lands 10 frames after its start, which makes 24.
    EXPECT_EQ(frames, 24);
    for (int p = 1; p <= 15; ++p) EXPECT_EQ(startedIn[p], HakoMC::MOVE_DALAY[p]) << p;
    // Boxes with the same delay start together and share one sound, so fifteen boxes give seven
    // sounds, two frames apart.
    EXPECT_EQ(soundFrames, (std::vector<int>{2, 4, 6, 8, 10, 12, 14}));
    EXPECT_EQ(s->se_no, seAfter) << "the drop-in sounds run on from change to change";
    EXPECT_FALSE(s->_return_check());
  }
  // The buttons wrap: previous from 1 is 3, next from 3 is 1.
  game.tapAt(kPrevious);
  EXPECT_EQ(s->target_pannel, 3);
  // The target panel changes with the tap, but the slide and drop-in follow. The next tap has to
  // wait for move_stat 0 to be accepted.
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->move_stat == 0; }, 60));
  game.tapAt(kNext);
  EXPECT_EQ(s->target_pannel, 1);
}

// --- the sound switch and suspensions ---------------------------------------------------------------

TEST(SelectFlows, TheSoundSwitchIgnoresTapsWhileItMovesAndIsSavedWithTheNextSave) {
  SelectGame game;
  game.toSelect();
  game.arrive();
  SelectScene* s = game.scene();
  auto* sw = dynamic_cast<rt::MovieClip*>(s->findByPath("headerMC.soundBtn"));
  // Frame 12 is the switch at rest with sound on, frame 1 with sound off. soundFlg changes at the
  // tap itself, before the clip has run to its other end.
  EXPECT_EQ(sw->currentFrame(), 12);
  game.tapAt(kSound);
  EXPECT_EQ(s->soundFlg, 1);
  EXPECT_EQ(game.played("SE_SWICH"), 1u);
  game.tapAt(kSound);  // during its run
  EXPECT_EQ(s->soundFlg, 1);
  EXPECT_EQ(game.played("SE_SWICH"), 1u);
  ASSERT_TRUE(game.harness.stepUntil([&] { return sw->currentFrame() == 1 && !sw->isPlaying(); }, 40));
  EXPECT_EQ(game.app->so->data->get("soundNg").toInt(), 1);
  EXPECT_EQ(game.diskInt("soundNg"), 0) << "only the map";
  game.tapAt(kSound);
  EXPECT_EQ(s->soundFlg, 0) << "at rest it answers again";
  ASSERT_TRUE(game.harness.stepUntil([&] { return sw->currentFrame() == 12 && !sw->isPlaying(); }, 40));
  // Sound is switched off once more so that the save has something to show: 1 differs from the 0
  // that is on disk so far.
  game.tapAt(kSound);
  ASSERT_TRUE(game.harness.stepUntil([&] { return sw->currentFrame() == 1 && !sw->isPlaying(); }, 40));
  game.suspend();
  EXPECT_EQ(game.savedInt("soundNg"), 1) << "the next save";
  game.resume();
}

TEST(SelectFlows, ASuspensionDuringTheFallInKeepsTheLastClearForTheStamp) {
  SelectGame game;
  Progress p;
  p.cleared(1);
  p.clearWorld = 1;
  p.clearStage = 1;
  game.write(p);
  game.toSelect();
  SelectScene* s = game.scene();
  // The fade is still running, so the stamp has not started and the last clear has not been used
  // up. A save made now must keep it, or a run ended here would never show the stamp.
  ASSERT_EQ(s->fadePop()->_is_stat(), 1);
  game.suspend();
  EXPECT_EQ(game.savedInt("clear_world"), 1);
  EXPECT_EQ(game.savedInt("clear_stage"), 1);
  game.resume();
  game.sounds.clear();
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->fadePop()->_is_stat() == 0; }, 200));
  EXPECT_EQ(game.played("SE_0_0"), 1u);
  EXPECT_TRUE(stamp(s, 1)->isPlaying());
  EXPECT_EQ(game.savedInt("clear_world"), 1) << "the map's keys wait for the next save";
  // Starting the stamp has cleared the two keys in the map. This second suspension is the save
  // that carries the zeros to the file, so the next visit does not play the stamp again.
  game.suspend();
  EXPECT_EQ(game.savedInt("clear_world"), 0);
  EXPECT_EQ(game.savedInt("clear_stage"), 0);
  game.resume();
}

}  // namespace
