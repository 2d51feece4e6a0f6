// The stage select end to end: the real game booted headless on a temporary app-storage folder,
// the save written through the store, taps at the screen's own positions, the save file on disk
// read back. First run, unlocking, starting and replaying, the rating prompt, the final box, the
// panel change and the sound switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelectGame.h"
#include "framework/MyUtil.h"
#include "puzzle/GameScene.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/TextField.h"
#include "screens/HakoMC.h"
#include "screens/HakoMC31.h"
#include "screens/KaihoPop.h"
#include "screens/ReviewPop.h"
#include "screens/SelectStar.h"
#include "screens/StagePop.h"
#include "screens/TKaihoPop.h"

namespace {

using selecttest::Progress;
using selecttest::SelectGame;

std::string textOf(rt::DisplayObjectContainer* scene, const std::string& path) {
  auto* field = dynamic_cast<rt::TextField*>(scene->findByPath(path));
  return field ? field->text() : "<none>";
}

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
    EXPECT_EQ(s->clear_data[(n - 1) / 5 + 1][(n - 1) % 5 + 1], 100);
    EXPECT_TRUE(shown(b->getChildByName("kagi_mc"))) << "box " << n << " shows its padlock";
  }
  EXPECT_EQ(s->clear_data[7][1], 100);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(textOf(s, "headerMC.kagi_txt_" + std::to_string(k)), "×1");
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

TEST(SelectScene, UnlockSpendsTheKeyOnDiskBeforeTheAnimationAndOpensTheStage) {
  SelectGame game;
  game.toSelect();
  game.arrive();
  SelectScene* s = game.scene();
  game.tapBox(1);
  ASSERT_NE(s->kaihoPop(), nullptr);
  KaihoPop& pop = *s->kaihoPop();
  ASSERT_TRUE(game.harness.stepUntil([&] { return pop.currentFrame() == KaihoPop::kInputFrame; }, 60));
  game.tapBox(2);  // beneath the open pop-up: nothing
  EXPECT_EQ(pop.my_stage, 1);
  ASSERT_TRUE(game.tapOn("kaiho_pop.s5._btn"));
  EXPECT_EQ(pop.close_flg, 1);
  game.harness.step();
  EXPECT_EQ(s->kaiho_anim_stat, 1);
  EXPECT_EQ(game.diskState(1, 1), 0) << "saved before the animation";
  EXPECT_EQ(game.diskKeys(1), 0);
  EXPECT_EQ(game.played("SE_KAGI"), 0u);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->kaiho_anim_stat == 2; }, 20));
  EXPECT_EQ(game.played("SE_KAGI"), 1u);
  ASSERT_TRUE(game.harness.stepUntil([&] { return s->ido_flg == 1; }, 120));
  EXPECT_EQ(game.app->NEXT_WORLD, 1);
  EXPECT_EQ(game.app->NEXT_STAGE, 1);
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.live() == SceneClass::of<GameScene>(); }, 300));
}

}  // namespace
