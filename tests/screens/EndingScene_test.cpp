// The ending on the real game, from a save with every stage cleared: its music, the buttons and the
// background answering only once the ending rests, the trophy's replay, the share with its picture
// of the scene without the buttons, and OK back to the stage select.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/LifecycleFixture.h"
#include "framework/MySoundManager.h"
#include "support/PopupReference.h"
#include "framework/SoundMaster.h"
#include "framework/Tutility.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionRegistry.h"
#include "runtime/render/PngCodec.h"
#include "runtime/render/Renderer.h"
#include "screens/EndingScene.h"
#include "screens/SelectScene.h"
#include "services/MyShare.h"
#include "WhereToTap.h"

namespace {

using spine::AppFolder;

// Where to tap (design units), as the README lists them.
const rt::Point kOk{460, 872};
const rt::Point kShare{180, 872};
const rt::Point kBackground{320, 480};

// The share sheet's stand-in: what it was asked to share.
struct Sheet : rt::ExtensionStandIn {
  // The registry's factory creates the Sheet, so a test never holds the instance; static members
  // let it read the results. They outlive each test, which is why EndingRun clears both lists
  // first.
  static inline std::vector<std::string> texts;
  static inline std::vector<std::shared_ptr<rt::BitmapData>> pictures;
  // Borrowed from the latest call of any name, and usable only while the game that made that call
  // is alive.
  static inline rt::ExtensionContext* context = nullptr;
  // A share without picture bytes still pushes a null picture, which keeps texts and pictures
  // aligned index by index.
  rt::Value call(std::string_view name, std::span<const rt::Value> args, rt::ExtensionContext& ctx) override {
    context = &ctx;
    if (name == "share") {
      texts.push_back(args[0].toText());
      pictures.push_back(args.size() > 1 && args[1].kind() == rt::Value::Kind::Bytes
                             ? std::shared_ptr<rt::BitmapData>(rt::PngCodec::decode(args[1].bytes()->data))
                             : nullptr);
    }
    return {};
  }
};

struct EndingRun {
  EndingRun() {
    Sheet::texts.clear();
    Sheet::pictures.clear();
    rt::ExtensionRegistry::add(std::string(MyShare::EXTENSION_ID), [](std::string_view) { return std::make_unique<Sheet>(); },
                               "<extension><versionNumber>2.0.0</versionNumber></extension>");
    rt::Renderer::get();
    game = std::make_unique<life::Game>();
    game->toSelect();
    // Every stage cleared, as after the trophy stage.
    for (int w = 1; w <= 7; ++w) {
      // Worlds 1 to 6 get 3 for all five stages; in world 7 only stage 1 gets 3, while stages 2 to
      // 5 get 100.
      for (int s = 1; s <= 5; ++s) game->main().so->data->get("clear_data")[w].set(s, w == 7 && s > 1 ? 100 : 3);
    }
    game->main().so->flush();
    game->scenes().toScene(SceneClass::of<EndingScene>());
    // ASSERT macros cannot be used in a constructor, so a timeout here is only recorded and the
    // test goes on with ending() null.
    EXPECT_TRUE(game->harness.stepUntil([&] { return ending() != nullptr; }, 100));
  }
  ~EndingRun() {
    game.reset();
    rt::ExtensionRegistry::remove(MyShare::EXTENSION_ID);
  }
  // Null while any other scene is current, which makes it the test for arrival; clip() and its
  // callers need it non-null.
  EndingScene* ending() const { return dynamic_cast<EndingScene*>(game->scenes().getStartScene()); }
  rt::MovieClip* clip(const char* path) const { return dynamic_cast<rt::MovieClip*>(ending()->findByPath(path)); }
  rt::MovieClip* anim() const { return clip("_anim"); }
  rt::MovieClip* base() const { return clip("_anim.ido_anime.base_anime"); }
  rt::MovieClip* trophy() const { return clip("_anim.ido_anime.base_anime.trophy"); }
  // The extra step lets the game handle the tap, so callers can check its effect straight away.
  void tapAt(rt::Point p) {
    game->harness.tap(p);
    game->harness.step();
  }
  std::unique_ptr<rt::BitmapData> screen() const {
    auto frame = std::make_unique<rt::BitmapData>(640, 1120, false, 0xFF000000);
    rt::Renderer::get().draw(*frame, game->main());
    return frame;
  }

  // Declared before the game so that the save folder exists first and is destroyed last.
  AppFolder folder;
  std::unique_ptr<life::Game> game;
};

TEST(EndingScene, TheMusicPlaysAndNothingAnswersBeforeTheEndingRests) {
  EndingRun run;
  EXPECT_EQ(run.game->main().soundMaster->sm->getCurrentBGM(), "EndingBGM");
  EXPECT_EQ(run.trophy()->currentFrame(), run.trophy()->totalFrames()) << "the trophy shows finished from the start";
  // Guards the test's own premise: with more than three frames left, the animation is still
  // running when the taps land.
  ASSERT_LT(run.anim()->currentFrame(), run.anim()->totalFrames() - 3);
  run.tapAt(kOk);
  run.tapAt(kShare);
  EXPECT_EQ(run.ending()->ido_flg, 0);
  EXPECT_TRUE(Sheet::texts.empty());
  ASSERT_LT(run.base()->currentFrame(), EndingScene::kBaseLastFrame - 3);
  run.tapAt(kBackground);
  // A replay would have sent the trophy back to a low frame, so standing on the last one shows the
  // tap was ignored.
  EXPECT_EQ(run.trophy()->currentFrame(), run.trophy()->totalFrames()) << "no replay before the base animation rests";
}

TEST(EndingScene, TheCaptionWaitsForFrame10AndTheBaseAnimationStopsOn106) {
  EndingRun run;
  ASSERT_TRUE(run.game->harness.stepUntil([&] { return run.base()->currentFrame() == EndingScene::kBaseLastFrame; }, 200));
  // Ten further steps tell a real stop on the last frame from merely passing through it.
  run.game->harness.step(10);
  EXPECT_EQ(run.base()->currentFrame(), EndingScene::kBaseLastFrame);
  EXPECT_FALSE(run.base()->isPlaying());
  auto* complete = run.clip("_anim.ido_anime.base_anime.complete");
  ASSERT_NE(complete, nullptr);
  EXPECT_TRUE(complete->visible());
  EXPECT_EQ(complete->currentFrame(), complete->totalFrames()) << "played once from frame 10 and rests";
}

TEST(EndingScene, ABackgroundTapReplaysTheTrophyOnlyWhenItRests) {
  EndingRun run;
  ASSERT_TRUE(run.game->harness.stepUntil([&] { return run.base()->currentFrame() == EndingScene::kBaseLastFrame; }, 200));
  run.tapAt(kBackground);
  EXPECT_TRUE(run.trophy()->isPlaying());
  const int at = run.trophy()->currentFrame();
  // A replay starts over from the beginning, and the tap itself has already used up a little of
  // it, hence a small bound rather than an exact frame.
  EXPECT_LT(at, 5);
  run.tapAt(kBackground);
  // A restart would bring the frame back to about where it was after the first tap; a higher one
  // shows the replay ran on.
  EXPECT_GT(run.trophy()->currentFrame(), at) << "a tap during the replay does not start it again";
  ASSERT_TRUE(run.game->harness.stepUntil([&] { return !run.trophy()->isPlaying(); }, 100));
  EXPECT_EQ(run.trophy()->currentFrame(), run.trophy()->totalFrames());
  // A tap on the trophy itself reaches the background.
  run.tapAt({320, 560});
  EXPECT_TRUE(run.trophy()->isPlaying());
}

TEST(EndingScene, ShareSendsTheMessageAndAPictureWithoutTheButtonsAnyNumberOfTimes) {
  EndingRun run;
  ASSERT_TRUE(run.game->harness.stepUntil([&] { return run.base()->currentFrame() == EndingScene::kBaseLastFrame; }, 200));
  run.game->harness.step(30);

  // What the picture must be: the scene with the buttons hidden, its top 950 units (everything
  // stopped, so that the frames of the tap change nothing).
  EndingScene& scene = *run.ending();
  Tutility::_stopAllClips(scene);
  rt::DisplayObject* ok = run.anim()->getChildByName("okBtn");
  rt::DisplayObject* share = run.anim()->getChildByName("twBtn");
  ok->setVisible(false);
  share->setVisible(false);
  rt::BitmapData expected(640, 950, false, 0xFFFFFFFF);
  const rt::Rectangle top{0, 0, 640, 950};
  rt::Renderer::get().draw(expected, scene, {}, nullptr, &top, true);
  // The buttons must be back before the tap, both to receive it and so that the later visibility
  // check tells something about the share.
  ok->setVisible(true);
  share->setVisible(true);

  run.game->harness.tap(kShare);
  run.game->harness.step();
  ASSERT_EQ(Sheet::texts.size(), 1u);
  EXPECT_NE(Sheet::texts[0].find("ラグーンを完成させました\r#クミパ.ラグーン"), std::string::npos) << Sheet::texts[0];
  ASSERT_TRUE(Sheet::pictures[0]);
  EXPECT_EQ(Sheet::pictures[0]->width(), 640);
  EXPECT_EQ(Sheet::pictures[0]->height(), 950);
  EXPECT_TRUE(popuptest::matchesReference(*Sheet::pictures[0], "ending_shared_picture"));
  long differing = 0;
  // Samples every fifth pixel each way, 190 rows of 128, or 24,320 comparisons; a single mismatch
  // fails.
  for (int y = 0; y < 950; y += 5) {
    for (int x = 0; x < 640; x += 5) differing += Sheet::pictures[0]->getPixel32(x, y) != expected.getPixel32(x, y);
  }
  EXPECT_EQ(differing, 0) << "the picture is the scene without its buttons: " << popuptest::keepActual(expected, "ending_expected");
  EXPECT_TRUE(ok->visible() && share->visible()) << "shown again in the same frame";
  EXPECT_TRUE(popuptest::matchesReference(*run.screen(), "ending_at_rest"));

  // The sheet holds the game until it closes.
  EXPECT_EQ(run.game->frameRate(), 0);
  // Plays the sheet's closing through the context caught during the share; without it the frame
  // rate would stay 0 and the second tap could not be tested.
  Sheet::context->queueStatus(std::string(MyShare::CLOSED), "");
  // Time is advanced directly because the frame rate is 0 at this point.
  run.game->harness.advanceMs(1);
  EXPECT_EQ(run.game->frameRate(), 24);
  run.tapAt(kShare);
  EXPECT_EQ(Sheet::texts.size(), 2u) << "any number of times";
  EXPECT_EQ(run.ending()->ido_flg, 0) << "sharing does not leave";
}

TEST(EndingScene, OkLeavesOnceForTheStageSelect) {
  EndingRun run;
  ASSERT_TRUE(run.game->harness.stepUntil([&] { return run.anim()->currentFrame() == run.anim()->totalFrames(); }, 200));
  // Kept so the flag can be read right after the tap; once the stage select has taken over, this
  // pointer must no longer be used.
  EndingScene* ending = run.ending();
  run.tapAt(kOk);
  EXPECT_EQ(ending->ido_flg, 1);
  EXPECT_TRUE(run.game->scenes().isChanging()) << "at once, without a wipe";
  EXPECT_EQ(run.game->harness.traceLog().count("[Main] 次のシーン: SelectScene"), 2u) << "the first from the title";
  ASSERT_TRUE(run.game->harness.stepUntil([&] { return run.game->live() == SceneClass::of<SelectScene>(); }, 200));
  // Still 2 after the change has finished, so the one tap asked for the stage select once only.
  EXPECT_EQ(run.game->harness.traceLog().count("[Main] 次のシーン: SelectScene"), 2u);
  EXPECT_NE(run.game->main().soundMaster->sm->getCurrentBGM(), "EndingBGM") << "the ending's music stops with it";
}

TEST(EndingScene, TheControlsAreWhereTheReadmeSays) {
  EndingRun run;
  ASSERT_TRUE(run.game->harness.stepUntil([&] { return run.anim()->currentFrame() == run.anim()->totalFrames(); }, 200));
  struct Row {
    const char* path;
    rt::Point at;
  };
  // Ties the points tapped throughout these tests to the live buttons, so a moved button is
  // reported here by its path.
  for (const Row& r : {Row{"okBtn._nakami", kOk}, Row{"twBtn._nakami", kShare}}) {
    SCOPED_TRACE(r.path);
    expectControlAt(run.anim()->findByPath(r.path), r.at, EndingScene::kShareHeight);
  }
}

}  // namespace
