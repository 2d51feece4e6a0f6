// The whole game loop on the real game, through the screens' own controls: the title's start,
// the stage select, the puzzle played by the stage driver, the completion pop-up, the gallery, the
// final unlock, the trophy stage and the ending, and back to the stage select; the save file on
// disk read at the end.
#include <gtest/gtest.h>

#include <string>

#include "SelectGame.h"
#include "framework/MySoundManager.h"
#include "framework/SoundMaster.h"
#include "savedata/Tables.h"
#include "screens/EndingScene.h"
#include "screens/HirakuHako.h"
#include "screens/StagePop.h"
#include "screens/TKaihoPop.h"
#include "screens/ViewScene.h"

namespace {

using selecttest::Progress;
using selecttest::SelectGame;

// Where to tap (README).
constexpr rt::Point kPrevious{72, 954};
constexpr rt::Point kGallery{320, 954};
constexpr rt::Point kGalleryBack{104, 68};
constexpr rt::Point kItem6_5{320, 375};
constexpr rt::Point kEndingOk{460, 872};

EndingScene* ending(SelectGame& game) { return dynamic_cast<EndingScene*>(game.scenes().getStartScene()); }
ViewScene* gallery(SelectGame& game) { return dynamic_cast<ViewScene*>(game.scenes().getStartScene()); }

// The live puzzle (7_1: no completion pop-up) played to its end; answers once the ending rests.
void playToTheEnding(SelectGame& game) {
  PuzzleDriver drive(game.harness, *game.app);
  ASSERT_TRUE(game.harness.stepUntil([&] { return drive.started(); }, 400));
  drive.settle();
  ASSERT_TRUE(drive.playToEnd());
  ASSERT_TRUE(game.harness.stepUntil([&] { return ending(game) != nullptr; }, 800));
  auto* anim = dynamic_cast<rt::MovieClip*>(ending(game)->getChildByName("_anim"));
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(game.app->soundMaster->sm->getCurrentBGM(), "EndingBGM");
  game.tapAt(kEndingOk);  // before the ending rests: nothing
  EXPECT_EQ(ending(game)->ido_flg, 0);
  ASSERT_TRUE(game.harness.stepUntil([&] { return anim->currentFrame() == anim->totalFrames(); }, 200));
}

// OK on the ending; answers once the stage select has arrived.
void okToTheStageSelect(SelectGame& game) {
  game.tapAt(kEndingOk);
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.live() == SceneClass::of<SelectScene>() && game.scene(); }, 400));
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.scene()->fadePop() && game.scene()->fadePop()->_is_stat() == 0; }, 300));
}

// The trophy stage started from its box on panel 3 through the stage pop-up.
void startTheTrophyStage(SelectGame& game) {
  SelectScene* s = game.scene();
  ASSERT_TRUE(game.harness.stepUntil([&] { return !s->_return_check(); }, 300));
  game.tapBox(SelectScene::kFinal);
  ASSERT_NE(s->stagePop(), nullptr);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->stagePop()->currentFrame() == StagePop::kInputFrame; }, 80));
  ASSERT_TRUE(game.tapOn("stage_pop.s5._btn"));
}

TEST(GameLoop, TheTrophyStageLeadsThroughTheEndingToPanelThreeWithTheFinalStamp) {
  SelectGame game;
  Progress p;
  p.cleared(30);
  p.states[{7, 1}] = 0;
  p.keys[1] = p.keys[2] = p.keys[3] = 0;
  p.reviewFlg = 1;
  p.lastKumipa = 1;
  game.write(p);
  game.toSelect();
  game.arrive();
  game.tapAt(kPrevious);
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.scene()->target_pannel == 3 && game.scene()->move_stat == 0; }, 60));
  startTheTrophyStage(game);
  playToTheEnding(game);
  okToTheStageSelect(game);
  SelectScene* s = game.scene();
  EXPECT_EQ(s->target_pannel, 3);
  EXPECT_EQ(s->sukosi_delay, SelectScene::kFinal) << "the final box's stamp plays";
  auto* stamp = dynamic_cast<rt::MovieClip*>(s->finalBox()->getChildByName("clear_mc"));
  EXPECT_TRUE(stamp->visible() && stamp->isPlaying());
  EXPECT_EQ(game.diskState(7, 1), 3);

  // A replay of the trophy stage ends on panel 3 without a stamp.
  startTheTrophyStage(game);
  playToTheEnding(game);
  okToTheStageSelect(game);
  EXPECT_EQ(game.scene()->target_pannel, 3);
  EXPECT_EQ(game.scene()->sukosi_delay, 0) << "no stamp after a replay";
}

TEST(GameLoop, FromTheThirtiethStageThroughTheGalleryAndTheTrophyToTheEnding) {
  SelectGame game;
  Progress p;
  p.cleared(29);
  p.states[{6, 5}] = 0;
  p.reviewFlg = 1;
  // Keys that the 30th clear leaves at one of each kind.
  const int earned = std::stoi(game.app->_tables->getStageData(6, 5, 6));
  p.keys[earned] = 0;
  game.write(p);

  // Title, start, stage select: the 30th stage from its box.
  game.toSelect();
  game.arrive();
  SelectScene* s = game.scene();
  EXPECT_EQ(s->target_pannel, 1);
  game.tapAt({568, 954});
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->target_pannel == 2 && s->move_stat == 0; }, 60));
  game.tapBox(30);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->stagePop() && s->stagePop()->currentFrame() == StagePop::kInputFrame; }, 80));
  ASSERT_TRUE(game.tapOn("stage_pop.s5._btn"));
  game.clearTheStage();

  // The stamp, then the final box revealed on panel 3.
  s = game.scene();
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->fadePop()->_is_stat() == 0; }, 300));
  EXPECT_EQ(s->last_kumipa_flg, 30);
  ASSERT_TRUE(game.harness.stepUntil([&] { return !s->_return_check(); }, 300));
  EXPECT_EQ(s->target_pannel, 3);
  EXPECT_TRUE(s->finalBox()->getChildByName("hako_mc")->visible());

  // The gallery: the new object plays when tapped; back to the stage select.
  game.tapAt(kGallery);
  ASSERT_TRUE(game.harness.stepUntil([&] { return gallery(game) && gallery(game)->anim() && gallery(game)->anim()->currentFrame() == 30; }, 600));
  game.harness.step(24);
  game.tapAt(kItem6_5);
  ASSERT_TRUE(game.harness.stepUntil([&] { return gallery(game)->item(30)->_is_anim(); }, 40)) << "the new object plays";
  game.harness.step(48);
  game.tapAt(kGalleryBack);
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.live() == SceneClass::of<SelectScene>() && game.scene(); }, 600));
  game.arrive();
  s = game.scene();
  EXPECT_EQ(s->target_pannel, 1) << "back from the gallery on panel 1";

  // The final unlock, the trophy stage, the ending, OK.
  game.tapAt(kPrevious);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->target_pannel == 3 && s->move_stat == 0; }, 60));
  game.tapBox(SelectScene::kFinal);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->tkaihoPop() && s->tkaihoPop()->currentFrame() == TKaihoPop::kInputFrame; }, 80));
  ASSERT_TRUE(game.tapOn("tkaiho_pop.s5._btn"));
  playToTheEnding(game);
  okToTheStageSelect(game);
  EXPECT_EQ(game.scene()->target_pannel, 3);
  EXPECT_EQ(game.scene()->sukosi_delay, SelectScene::kFinal) << "the final stamp";

  const rt::Value disk(game.disk());
  for (int n = 1; n <= SelectScene::kFinal; ++n) {
    const int w = n == SelectScene::kFinal ? 7 : (n - 1) / 5 + 1, st = n == SelectScene::kFinal ? 1 : (n - 1) % 5 + 1;
    EXPECT_EQ(disk["clear_data"][w][st].toInt(), 3) << w << "_" << st;
  }
  EXPECT_EQ(disk["view_new"].toInt(), 0);
}

}  // namespace
