// Every symbol, child path and frame number that the stage select's code asks of its art is there:
// a missing name would show nothing and take no tap, with no error anywhere else.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SelectWorld.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/TextField.h"
#include "screens/HakoMC.h"
#include "screens/HakoMC31.h"

namespace {

struct Need {
  const char* symbol;
  int frames;                      // 0: any
  int frame;                       // the frame the paths are looked up on
  std::vector<const char*> clips;  // child clips
  std::vector<const char*> texts;  // child text fields
};

class SelectArtNamesTest : public SelectWorld {};

TEST_F(SelectArtNamesTest, EveryNameAndFrameTheCodeAsksIsThere) {
  const std::vector<Need> needs = {
      {"HakoMC", 0, 1, {"hako_mc", "kagi_mc", "new_mc", "clear_mc"}, {}},
      {"HakoMC31", 0, 1, {"hako_mc", "kagi_mc_1", "kagi_mc_2", "kagi_mc_3", "new_mc", "clear_mc"}, {"kansei_do"}},
      {"SelectStar", 0, 1, {}, {}},
      {"ZyomaeMC", 0, 1, {}, {}},
      {"StagePop", 54, 48, {"s3", "s3.no_mc", "s3._haikei", "s5._btn", "s6._btn", "_haikei", "hatena", "hatena._anim"},
       {"s3.no_mc.no_txt", "s3.name_txt", "s3.nokori_txt", "_tyuibun"}},
      {"StagePop_haikei", 54, 49, {}, {}},
      {"KaihoPop", 39, 33, {"s3", "s5._btn", "s6._btn", "syurui_mc.kagi_mc", "hako_mc"},
       {"s3.no_mc.no_txt", "s3.name_txt"}},
      {"TKaihoPop", 39, 33,
       {"s3", "s5._btn", "s6._btn", "syurui_mc_1.kagi_mc", "syurui_mc_2.kagi_mc", "syurui_mc_3.kagi_mc", "hako_mc"},
       {"s3.no_mc.no_txt", "s3.name_txt"}},
      {"ReviewPop", 27, 20, {"_anim", "_anim2", "_anim.one_a.btn_review", "_anim.one_a.btn_sinai", "_anim.btn_ok"}, {}},
      {"ReviewPop_question", 0, 2, {"two_a", "two_b", "btn_ok"}, {}},
  };
  auto& lib = rt::ArtLibrary::get();
  for (const Need& n : needs) {
    SCOPED_TRACE(n.symbol);
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate(n.symbol));
    ASSERT_NE(clip, nullptr);
    if (n.frames > 0) {
      EXPECT_EQ(clip->totalFrames(), n.frames);
    }
    clip->gotoAndStop(n.frame);
    for (const char* path : n.clips) EXPECT_NE(dynamic_cast<rt::MovieClip*>(clip->findByPath(path)), nullptr) << path;
    for (const char* path : n.texts) EXPECT_NE(dynamic_cast<rt::TextField*>(clip->findByPath(path)), nullptr) << path;
  }
}

TEST_F(SelectArtNamesTest, BoxesArePlacedAsTheirClassesAndWhereTheKeysLand) {
  auto kaiho = rt::ArtLibrary::get().createAs<rt::MovieClip>("KaihoPop");
  EXPECT_NE(kaiho->child<HakoMC>("hako_mc"), nullptr) << "a box in a pop-up is a HakoMC";
  auto final = rt::ArtLibrary::get().createAs<rt::MovieClip>("TKaihoPop");
  EXPECT_NE(final->child<HakoMC31>("hako_mc"), nullptr);

  // The key clip of an unlock lands at (box x + 31, box y - 46): on the padlock.
  auto box = rt::ArtLibrary::get().createAs<HakoMC>("HakoMC");
  auto* lock = box->child<rt::MovieClip>("kagi_mc");
  EXPECT_EQ(lock->x(), 31);
  EXPECT_EQ(lock->y(), -46);
  auto big = rt::ArtLibrary::get().createAs<HakoMC31>("HakoMC31");
  const double at[3][2] = {{-69, 72}, {0, 72}, {69, 72}};
  for (int i = 0; i < 3; ++i) {
    auto* k = big->child<rt::MovieClip>("kagi_mc_" + std::to_string(i + 1));
    EXPECT_EQ(k->x(), at[i][0]);
    EXPECT_EQ(k->y(), at[i][1]);
  }
  EXPECT_EQ(big->child<rt::MovieClip>("hako_mc")->x(), 0) << "the final box's picture is centred on its origin";
}

TEST_F(SelectArtNamesTest, ClipsThatTheCodeWaitsForRestOnTheirLastFrame) {
  auto& lib = rt::ArtLibrary::get();
  // The clear stamp: frame 1 blank, its run from frame 2, resting on its last frame.
  auto stamp = lib.createAs<rt::MovieClip>("HakoMC_clear");
  root->addChild(stamp);
  stamp->gotoAndStop(1);
  EXPECT_EQ(stamp->getBounds().width, 0) << "blank on frame 1";
  stamp->gotoAndPlay(2);
  harness.step(stamp->totalFrames() + 4);
  EXPECT_EQ(stamp->currentFrame(), stamp->totalFrames());
  EXPECT_GT(stamp->getBounds().width, 0);

  // The key clips have more than 45 frames and rest on the last; the burst plays from 2 and rests.
  for (const char* name : {"kaihoAnim_1", "kaihoAnim_2", "kaihoAnim_3", "kaihoAnim_0"}) {
    SCOPED_TRACE(name);
    auto clip = lib.createAs<rt::MovieClip>(name);
    root->addChild(clip);
    if (std::string(name) != "kaihoAnim_0") {
      EXPECT_GT(clip->totalFrames(), 45);
    }
    clip->gotoAndPlay(std::string(name) == "kaihoAnim_0" ? 2 : 1);
    harness.step(clip->totalFrames() + 4);
    EXPECT_EQ(clip->currentFrame(), clip->totalFrames());
    EXPECT_FALSE(clip->isPlaying());
  }
}

}  // namespace
