// The stage select end to end: the real game booted headless on a temporary app-storage folder,
// the save written through the store, taps at the screen's own positions, the save file on disk
// read back. First run, unlocking, starting and replaying, the rating prompt, the final box, the
// panel change and the sound switch.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "SelectGame.h"
#include "framework/MyUtil.h"
#include "puzzle/GameScene.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/InputRouter.h"
#include "runtime/display/TextField.h"
#include "screens/HakoMC.h"
#include "screens/HakoMC31.h"
#include "screens/KaihoPop.h"
#include "screens/ReviewPop.h"
#include "screens/SelectStar.h"
#include "screens/StagePop.h"
#include "screens/TKaihoPop.h"
#include "support/PopupReference.h"
#include "support/ReadmeRows.h"
#include "runtime/render/FrameShot.h"

namespace {

using selecttest::Progress;
using selecttest::SelectGame;

std::string textOf(rt::DisplayObjectContainer* scene, const std::string& path) {
  auto* field = dynamic_cast<rt::TextField*>(scene->findByPath(path));
  return field ? field->text() : "<none>";
}

// Null counts as not shown. An EXPECT_TRUE therefore also proves that the child exists, while an
// EXPECT_FALSE passes just as well for a child that is missing or renamed.
bool shown(rt::DisplayObject* obj) { return obj && obj->visible(); }

TEST(SelectScene, FirstRunShowsAllLockedOnPanelOne) {
  SelectGame game;
  game.toSelect();
  SelectScene* s = game.scene();
  ASSERT_NE(s, nullptr);
  game.arrive();
  game.harness.step(30);
  for (int n = 1; n <= 30; ++n) {
    HakoMC* b = s->box(n);
    ASSERT_NE(b, nullptr) << n;
    // Boxes run from 1 to 30 and the save table is indexed by world and stage, both from 1, with
    // five stages to a world: box 7 is [2][2] and box 30 is [6][5]. The value 100 is the locked
    // state; unlocking turns it into 0.
    EXPECT_EQ(s->clear_data[(n - 1) / 5 + 1][(n - 1) % 5 + 1], 100);
    EXPECT_TRUE(shown(b->getChildByName("kagi_mc"))) << "box " << n << " shows its padlock";
  }
  // The final box follows the same formula as number 31: 30 / 5 + 1 = 7 and 30 % 5 + 1 = 1.
  EXPECT_EQ(s->clear_data[7][1], 100);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(textOf(s, "headerMC.kagi_txt_" + std::to_string(k)), "×1");
  // These counters use full-width digits, unlike the panel index below with its plain "1/3"; the
  // comparison is exact, so the two forms are not interchangeable.
  EXPECT_EQ(textOf(s, "view_btn.kansei_do"), "０/３０");
  EXPECT_EQ(textOf(s, "itiran_3.btn_31.kansei_do"), "３０コ");
  EXPECT_FALSE(shown(s->finalBox()->getChildByName("hako_mc")));
  for (int k = 1; k <= 3; ++k) EXPECT_FALSE(shown(s->finalBox()->getChildByName("kagi_mc_" + std::to_string(k))));
  EXPECT_EQ(s->target_pannel, 1);
  EXPECT_TRUE(shown(s->getChildByName("itiran_1")));
  EXPECT_EQ(textOf(s, "index_mc.index_txt"), "1/3");
  EXPECT_FALSE(shown(s->getChildByName("view_new")));
  EXPECT_EQ(s->reviewPop(), nullptr);
  EXPECT_FALSE(s->_return_check()) << "input open once the fall-in has ended";
}

// The gallery badge: a count above 0 shows it and plays its run on arrival; a value that is not a
// number reads as 0, so the badge stays hidden and still on its frame 1.
TEST(SelectScene, TheGalleryBadgeFollowsTheSavedCount) {
  struct Case {
    const char* what;
    rt::Value saved;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"two new items", rt::Value(2), true},
      {"a count written as text", rt::Value("2"), false},
      {"a flag", rt::Value(true), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectGame game;
    Progress p;
    // Puts the raw value into the save data, keeping its type, which is what the cases differ in.
    // The lambda borrows c, so p must not be used beyond this turn of the loop.
    p.more = [&](const rt::ObjectPtr& d) { d->set("view_new", c.saved); };
    game.write(p);
    game.toSelect();
    game.arrive();
    game.harness.step(2);
    auto* badge = dynamic_cast<rt::MovieClip*>(game.scene()->getChildByName("view_new"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(shown(badge), c.shown);
    EXPECT_EQ(badge->isPlaying(), c.shown);
    // The frame is checked only for the hidden badge, which has to stand on frame 1; a playing
    // badge has moved by an amount this test leaves open.
    if (!c.shown) {
      EXPECT_EQ(badge->currentFrame(), 1);
    }
  }
}

TEST(SelectScene, UnlockSpendsTheKeyOnDiskBeforeTheAnimationAndOpensTheStage) {
  SelectGame game;
  game.toSelect();
  game.arrive();
  SelectScene* s = game.scene();
  // A first run has one key of each kind and box 1 is locked, so this tap opens the unlock pop-up
  // and not the stage pop-up.
  game.tapBox(1);
  ASSERT_NE(s->kaihoPop(), nullptr);
  KaihoPop& pop = *s->kaihoPop();
  ASSERT_TRUE(game.harness.stepUntil([&] { return pop.currentFrame() == KaihoPop::kInputFrame; }, 60));
  game.tapBox(2);  // beneath the open pop-up: nothing
  EXPECT_EQ(pop.my_stage, 1);
  ASSERT_TRUE(game.tapOn("kaiho_pop.s5._btn"));
  // The tap only records the answer in the pop-up. The scene acts on it in the following step,
  // hence the single step before the save is read.
  EXPECT_EQ(pop.close_flg, 1);
  game.harness.step();
  EXPECT_EQ(s->kaiho_anim_stat, 1);
  // State 1 is the stretch before the key sound. The file must already hold both halves of the
  // trade here, the stage gone from 100 to 0 and the key count from 1 to 0, so that quitting
  // during the animation can lose neither.
  EXPECT_EQ(game.diskState(1, 1), 0) << "saved before the animation";
  EXPECT_EQ(game.diskKeys(1), 0);
  EXPECT_EQ(game.played("SE_KAGI"), 0u);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->kaiho_anim_stat == 2; }, 20));
  EXPECT_EQ(game.played("SE_KAGI"), 1u);
  // ido_flg becomes 1 when the scene is on its way out; the world and stage for the puzzle have to
  // be set by then, as the next scene comes up only some frames later.
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->ido_flg == 1; }, 120));
  EXPECT_EQ(game.app->NEXT_WORLD, 1);
  EXPECT_EQ(game.app->NEXT_STAGE, 1);
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.live() == SceneClass::of<GameScene>(); }, 300));
}

// The README's "Where to tap" rows of the stage select: each listed point picks its control on the
// screen that shows it (panel 1, panel 2, panel 3 with the final box revealed, each pop-up on its
// input frame), and the frame from which a fresh run's taps count.
TEST(SelectScene, TheReadmePositionsPickTheirControls) {
  SelectGame game;
  Progress p;
  // Three cleared stages also serve the box taps further down: box 1 is open and brings up the
  // stage pop-up, while box 4 is still locked and brings up the unlock pop-up.
  p.cleared(3);  // the rating prompt is due
  p.lastKumipa = 1;
  game.write(p);
  game.toSelect();
  SelectScene* s = game.scene();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->fadePop() != nullptr; }, 200));
  // The appearance of the fade pop-up marks the start of the screen. With the numbers expected at
  // the end this is frame 206 - 57 = 149.
  const int startFrame = static_cast<int>(game.harness.frames());
  ASSERT_TRUE(game.harness.stepUntil([&] { return !s->_return_check(); }, 200));
  const int firstTap = static_cast<int>(game.harness.frames()) + 1;  // the next frame's input
  std::map<std::string, rt::Point> at;
  // Notes the centre of the control, then picks at that point and climbs through the parents until
  // it meets the control. Running out of parents means that something else lies on top. The
  // control must therefore be on screen and uncovered when this is called. A failed ASSERT in here
  // leaves only the lambda, and the test goes on.
  auto measure = [&](const std::string& row, rt::DisplayObject* control) {
    ASSERT_NE(control, nullptr) << row;
    at[row] = rt::Harness::centreOf(*control);
    for (rt::DisplayObject* o = rt::InputRouter::pick(game.harness.stage(), at[row]); ; o = o->parent()) {
      ASSERT_NE(o, nullptr) << row << ": its centre picks another control";
      if (o == control) break;
    }
  };
  // Looks the path up anew on every call, because the pop-ups are not all there when the test
  // starts.
  auto find = [&](const std::string& path) { return s->findByPath(path); };
  auto popAt = [&](rt::MovieClip* pop, int frame) {
    ASSERT_NE(pop, nullptr);
    ASSERT_TRUE(game.harness.stepUntil([&] { return pop->currentFrame() == frame; }, 80));
  };
  auto closes = [&](BasePop* pop) {
    // Either sign of closing will do, since the pop-ups passed in need not all end in the same
    // way.
    ASSERT_TRUE(game.harness.stepUntil([&] { return !pop->visible() || pop->_is_stat() == 0; }, 80));
    game.harness.step(20);
  };

  // The rating prompt opens on arrival.
  popAt(s->reviewPop(), ReviewPop::kInputFrame);
  measure("review_pop _anim.one_a.btn_review", find("review_pop._anim.one_a.btn_review"));
  measure("review_pop _anim.one_a.btn_sinai", find("review_pop._anim.one_a.btn_sinai"));
  game.tapAt(at["review_pop _anim.one_a.btn_sinai"]);
  auto* answer = dynamic_cast<rt::MovieClip*>(find("review_pop._anim"));
  // Declining sends the clip on to its last frame, and only there is the OK button measured.
  ASSERT_TRUE(game.harness.stepUntil([&] { return answer->currentFrame() == answer->totalFrames(); }, 80));
  measure("review_pop _anim.btn_ok", find("review_pop._anim.btn_ok"));
  game.tapAt(at["review_pop _anim.btn_ok"]);
  closes(s->reviewPop());

  // Panel 1.
  for (const char* c : {"headerMC.soundBtn", "headerMC.osusumeBtn", "view_btn", "moveBtn_1", "moveBtn_2"}) {
    measure(c, find(c));
  }
  // Turns a box number into its row name in the README: 8 gives "btn_2_3", 30 gives "btn_6_5", and
  // the final box has a name of its own.
  auto boxRow = [&](int n) {
    const int w = (n - 1) / 5 + 1, st = (n - 1) % 5 + 1;
    return n == SelectScene::kFinal ? std::string("btn_31") : "btn_" + std::to_string(w) + "_" + std::to_string(st);
  };
  // Measures the hako_mc child and not the whole box, whose centre would also depend on its other
  // children. The casts give both branches one common type, which the conditional operator needs.
  auto holder = [&](int n) {
    auto* b = n == SelectScene::kFinal ? static_cast<rt::DisplayObjectContainer*>(s->finalBox())
                                       : static_cast<rt::DisplayObjectContainer*>(s->box(n));
    return b ? b->getChildByName("hako_mc") : nullptr;
  };
  for (int n = 1; n <= 15; ++n) measure(boxRow(n), holder(n));
  game.tapAt(at["btn_1_1"]);
  popAt(s->stagePop(), StagePop::kInputFrame);
  measure("stage_pop s5._btn", find("stage_pop.s5._btn"));
  measure("stage_pop s6._btn", find("stage_pop.s6._btn"));
  game.tapAt(at["stage_pop s6._btn"]);
  closes(s->stagePop());
  game.tapAt(at["btn_1_4"]);
  popAt(s->kaihoPop(), KaihoPop::kInputFrame);
  measure("kaiho_pop s5._btn", find("kaiho_pop.s5._btn"));
  measure("kaiho_pop s6._btn", find("kaiho_pop.s6._btn"));
  game.tapAt(at["kaiho_pop s6._btn"]);
  closes(s->kaihoPop());

  // Panel 2, then panel 3 with the final box.
  game.tapAt(at["moveBtn_2"]);
  // Both conditions are needed: the new panel number alone does not say that input is open again,
  // and the next tap must not be swallowed.
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->target_pannel == 2 && !s->_return_check(); }, 80));
  for (int n = 16; n <= 30; ++n) measure(boxRow(n), holder(n));
  game.tapAt(at["moveBtn_2"]);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->target_pannel == 3 && !s->_return_check(); }, 80));
  measure("btn_31", holder(SelectScene::kFinal));
  game.tapAt(at["btn_31"]);
  popAt(s->tkaihoPop(), TKaihoPop::kInputFrame);
  measure("tkaiho_pop s5._btn", find("tkaiho_pop.s5._btn"));
  measure("tkaiho_pop s6._btn", find("tkaiho_pop.s6._btn"));

  // With this variable set the measured points are printed as ready table rows for the README. The
  // checks below run either way.
  if (std::getenv("KP_SELECT_PRINT")) {
    std::printf("start tapped in frame %d, the screen starts in %d, taps count from run frame %d\n",
                game.startTapFrame, startFrame, firstTap);
    for (const auto& [name, pt] : at) std::printf("| `%s` | %.0f, %.0f |\n", name.c_str(), pt.x, pt.y);
  }
  EXPECT_EQ(game.startTapFrame, 71);
  EXPECT_EQ(firstTap - startFrame, 57) << "taps count 57 frames after the screen starts (README)";
  EXPECT_EQ(firstTap, 206) << "the frame of a fresh run from which taps count (README)";
  std::map<std::string, rt::Point> listed = readmeRows("Stage select");
  // Equal sizes here and a row found for every measured name below together prove that the two
  // sets of names are the same, so a stale README row fails too.
  EXPECT_EQ(listed.size(), at.size()) << "one row per control";
  for (const auto& [name, pt] : at) {
    SCOPED_TRACE(name);
    // Has to come before the lookups by name, as operator[] would quietly add a point at 0, 0 for
    // a missing row.
    ASSERT_TRUE(listed.count(name)) << "no row";
    // The printed rows are rounded to whole units, which alone can shift a value by 0.5; the
    // tolerance covers that and a little more.
    EXPECT_NEAR(listed[name].x, pt.x, 1.5);
    EXPECT_NEAR(listed[name].y, pt.y, 1.5);
    // Keeps 44 units below each centre free of the band: a control centred at 954 reaches 998 and
    // passes, one at 976 fails.
    EXPECT_LT(pt.y + 44, 1020) << "above the advert band";
  }
}

}  // namespace

namespace {

using selecttest::Progress;
using selecttest::SelectGame;

// What the player sees, against the reference pictures in tests/screens/reference/.
::testing::AssertionResult looks(SelectGame& game, const char* name) {
  // Captures the stage as it stands at the call, so the number of frames stepped beforehand is
  // part of what each reference picture fixes.
  return popuptest::matchesReference(*rt::FrameShot::capture(game.harness.stage()), name);
}

TEST(SelectScene, PicturesOfTheFirstVisit) {
  SelectGame game;
  game.toSelect();
  ASSERT_TRUE(game.harness.stepUntil([&] { return !game.scene()->_return_check(); }, 200));
  game.harness.step(24);
  EXPECT_TRUE(looks(game, "select_first_visit"));
  // The stage pop-up of an unlocked stage, at rest.
  SelectScene* s = game.scene();
  game.tapBox(1);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->kaihoPop()->currentFrame() == KaihoPop::kInputFrame; }, 80));
  EXPECT_TRUE(looks(game, "select_unlock_pop"));
  ASSERT_TRUE(game.tapOn("kaiho_pop.s5._btn"));
  // The key has turned in the padlock and the box bursts open.
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->unlockClip(0) && s->unlockClip(0)->currentFrame() == 9; }, 120));
  EXPECT_TRUE(looks(game, "select_unlock_animation"));
}

TEST(SelectScene, PicturesOfThePanels) {
  SelectGame game;
  Progress p;
  p.cleared(17);
  // World 4, stages 3 and 4 are boxes 18 and 19, just after the 17 cleared ones, so panel 2 shows
  // cleared, opened and locked boxes side by side.
  p.states[{4, 3}] = 0;
  p.states[{4, 4}] = 2;
  p.keys[1] = 2;
  p.reviewFlg = 1;
  game.write(p);
  game.toSelect();
  SelectScene* s = game.scene();
  ASSERT_TRUE(game.harness.stepUntil([&] { return !s->_return_check(); }, 200));
  game.harness.step(24);
  game.tapBox(2);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->stagePop()->currentFrame() == StagePop::kInputFrame; }, 80));
  EXPECT_TRUE(looks(game, "select_stage_pop"));
  ASSERT_TRUE(game.tapOn("stage_pop.s6._btn"));
  game.harness.step(20);
  // The point of the forward arrow; each tap moves on by one panel, here from 1 to 2 and further
  // down from 2 to 3.
  game.tapAt({568, 954});
  // Catches the move halfway: stage 3 plus eight frames is the moment of the drop-in picture, and
  // move_stat returns to 0 once the panel is at rest.
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->move_stat == 3; }, 30));
  game.harness.step(8);
  EXPECT_TRUE(looks(game, "select_drop_in"));
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->move_stat == 0; }, 60));
  game.harness.step(12);
  EXPECT_TRUE(looks(game, "select_panel_2"));
  game.tapAt({568, 954});
  // move_stat may still be 0 from the previous move when the wait begins, so the panel number is
  // needed to tell the finished move from one not yet begun.
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->move_stat == 0 && s->target_pannel == 3; }, 60));
  game.harness.step(12);
  EXPECT_TRUE(looks(game, "select_panel_3"));
}

TEST(SelectScene, PictureOfTheRevealedFinalBox) {
  SelectGame game;
  game.write(selecttest::thirtiethJustCleared());
  game.toSelect();
  SelectScene* s = game.scene();
  // Waits in two stages with a limit each, so a failure tells a fall-in that never ends from input
  // that stays closed after it.
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->fadePop()->_is_stat() == 0; }, 200));
  ASSERT_TRUE(game.harness.stepUntil([&] { return !s->_return_check(); }, 200));
  game.harness.step(12);
  EXPECT_TRUE(looks(game, "select_final_box"));
}

}  // namespace
