// The title through the game's real start-up on an empty app-storage folder, frame by frame at 24
// frames per second: the intro with its clicks and music, the buttons appearing, the start with
// its drop-away wipe into the stage select, the privacy and friend links, the friend pop-up, the
// intro held under a modal advert, the full-screen advert once per run, and the pictures a new
// player sees.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/PopupReference.h"
#include "framework/FadePop.h"
#include "framework/Loading.h"
#include "framework/LifecycleFixture.h"
#include "framework/MyClickManager.h"
#include "framework/MySoundManager.h"
#include "framework/SoundMaster.h"
#include "runtime/platform/Browser.h"
#include "runtime/render/Renderer.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/testing/ScriptedWebView.h"
#include "screens/LinePop.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"
#include "WhereToTap.h"

namespace {

using spine::AppFolder;
using spine::ScriptedAds;

// Where to tap (design units), as the README lists them.
const rt::Point kStart{320, 850};
const rt::Point kPrivacy{136, 972};
const rt::Point kFriend{504, 972};
const rt::Point kAdd{320, 598};
const rt::Point kBack{320, 720};

// The game booted on the folder, up to the frame in which the title has started.
struct TitleRun {
  explicit TitleRun(rt::LaunchOptions options = {}) {
    // The title's own advert finds no page, so it never holds the intro these tests time.
    noAdvertPages.otherwise = rt::testkit::ScriptedLoad::refuse();
    rt::LaunchOptions::setCurrent(options);
    rt::Browser::clearRecorded();
    rt::Renderer::get();
    app = harness.start<Main>();
    EXPECT_TRUE(harness.stepUntil([&] { return title() != nullptr; }, 50));
  }
  ~TitleRun() {
    if (keptAds) app->adManager = std::move(keptAds);
  }

  TitleScene* title() const { return dynamic_cast<TitleScene*>(app->sceneController->getStartScene()); }
  rt::MovieClip* clip(const char* path) const { return dynamic_cast<rt::MovieClip*>(title()->findByPath(path)); }
  rt::MovieClip* anim() const { return clip("_anim"); }
  rt::MovieClip* logo() const { return clip("_anim._logo"); }
  rt::DisplayObject* button(const char* name) const { return anim()->getChildByName(name); }
  FadePop* wipe() const { return childOf<FadePop>(); }
  LinePop* friendPop() const { return childOf<LinePop>(); }
  template <class T>
  T* childOf() const {
    for (const auto& c : title()->children()) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  // Steps until the intro shows frame f.
  void toAnimFrame(int f) {
    ASSERT_TRUE(harness.stepUntil([&] { return anim()->currentFrame() == f; }, 200)) << f;
  }
  // A tap, then the frame in which its callback has run.
  void tapAt(rt::Point p) {
    harness.tap(p);
    harness.step();
  }
  // The picture the player sees.
  std::unique_ptr<rt::BitmapData> screen() const {
    auto frame = std::make_unique<rt::BitmapData>(640, 1120, false, 0xFF000000);
    rt::Renderer::get().draw(*frame, *app);
    return frame;
  }
  // Puts a scripted advert source in the game's place (the scene controller keeps the original).
  ScriptedAds& scriptedAds() {
    keptAds = std::move(app->adManager);
    auto ads = std::make_unique<ScriptedAds>();
    ScriptedAds& ref = *ads;
    app->adManager = std::move(ads);
    return ref;
  }

  AppFolder folder;
  rt::SoundLog sounds;
  rt::Harness harness{24};
  rt::testkit::ScriptedWebViews noAdvertPages;
  std::shared_ptr<Main> app;
  std::unique_ptr<AdManager> keptAds;
};

std::vector<std::string> played(const rt::SoundLog& log) {
  std::vector<std::string> out;
  for (const auto& e : log.of(rt::SoundLog::Kind::Play)) out.push_back(e.symbol);
  return out;
}

// The sound that the game's sound name plays (the log names sounds, not the game's names).
std::string soundOf(const std::string& name) {
  for (const auto& e : SoundMaster::catalogue()) {
    if (e.name == name) return e.symbol;
  }
  return "";
}

TEST(TitleScene, TheIntroPlaysItsCuesAndShowsTheButtonsOnTime) {
  TitleRun run;
  EXPECT_EQ(run.harness.frames(), 11u) << "the title starts in frame 11 as the cover starts to lift";
  EXPECT_EQ(run.anim()->currentFrame(), 1);
  EXPECT_EQ(run.logo()->currentFrame(), 1);
  EXPECT_EQ(run.app->adManager->zengamenCnt, 1) << "the full-screen advert is started once";

  // Frame by frame to the end of the intro: which sound starts on which frame of the logo and of
  // the intro, and when the two small buttons show.
  struct Cue {
    std::string sound;
    int logoFrame, animFrame;
  };
  std::vector<Cue> cues;
  std::size_t seen = played(run.sounds).size();
  int answersFrom = 0;
  while (run.anim()->currentFrame() < run.anim()->totalFrames()) {
    run.harness.step();
    const int f = run.anim()->currentFrame();
    SCOPED_TRACE("intro frame " + std::to_string(f));
    const auto now = played(run.sounds);
    for (; seen < now.size(); ++seen) cues.push_back({now[seen], run.logo()->currentFrame(), f});
    EXPECT_EQ(run.button("priBtn")->visible(), f >= TitleScene::kButtonsFrame);
    EXPECT_EQ(run.button("lineBtn")->visible(), f >= TitleScene::kButtonsFrame);
    answersFrom = static_cast<int>(run.harness.frames());
  }
  ASSERT_EQ(cues.size(), 5u);
  const std::vector<std::pair<std::string, int>> logoCues = {
      {"SE_KATI", 11}, {"SE_KATI2", 13}, {"SE_KATI", 16}, {"SE_KATI2", 19}};
  for (std::size_t i = 0; i < logoCues.size(); ++i) {
    EXPECT_EQ(cues[i].sound, soundOf(logoCues[i].first)) << i;
    EXPECT_EQ(cues[i].logoFrame, logoCues[i].second) << i;
  }
  EXPECT_EQ(cues[4].sound, soundOf("select_bgm"));
  EXPECT_EQ(cues[4].animFrame, TitleScene::kMusicFrame);
  EXPECT_EQ(run.logo()->currentFrame(), run.logo()->totalFrames()) << "the logo rests on its last frame";
  EXPECT_EQ(answersFrom, 70) << "the frame of a fresh run from which the start button answers (README)";
  run.harness.step(30);
  EXPECT_EQ(run.anim()->currentFrame(), run.anim()->totalFrames()) << "the intro rests";
  EXPECT_EQ(played(run.sounds).size(), 5u) << "nothing more sounds at rest";
}

TEST(TitleScene, StartAnswersOnlyAtRestAndOnlyOnceThenTheWipeLeadsToTheStageSelect) {
  TitleRun run;
  run.toAnimFrame(run.anim()->totalFrames() - 4);
  run.tapAt(kStart);
  ASSERT_LT(run.anim()->currentFrame(), run.anim()->totalFrames());
  ASSERT_EQ(run.title()->ido_flg, 0) << "a tap before the intro's last frame does nothing";
  EXPECT_TRUE(run.anim()->visible());

  run.toAnimFrame(run.anim()->totalFrames());
  run.sounds.clear();
  TitleScene* title = run.title();
  run.tapAt(kStart);
  ASSERT_EQ(title->ido_flg, 2);
  EXPECT_FALSE(run.anim()->visible()) << "the intro and its buttons are gone under the wipe";
  EXPECT_EQ(run.wipe()->_is_mode(), 1);
  EXPECT_EQ(run.wipe()->_is_stat(), 1);
  EXPECT_TRUE(run.wipe()->visible());
  EXPECT_EQ(title->getChildIndex(run.wipe()), title->numChildren() - 1) << "on top";
  EXPECT_EQ(played(run.sounds), std::vector<std::string>{soundOf("SE_KATI")});
  run.tapAt(kStart);
  run.tapAt(kPrivacy);
  run.tapAt(kFriend);

  // The drop-away runs to its end, then the stage select is asked for, once; leaving the title
  // starts the opt-in chain.
  FadePop* wipe = run.wipe();
  ASSERT_TRUE(run.harness.stepUntil([&] { return run.app->sceneController->isChanging(); }, 200));
  EXPECT_EQ(wipe->_is_stat(), 0);
  EXPECT_EQ(wipe->_is_mode(), 0);
  EXPECT_EQ(run.harness.traceLog().count("[Main] 次のシーン: SelectScene"), 1u);
  ASSERT_TRUE(run.harness.stepUntil(
      [&] { return run.app->sceneController->getStartClass() == SceneClass::of<SelectScene>(); }, 200));
  EXPECT_EQ(run.harness.traceLog().count("[MyOptIn] call() @ オプトイン実行"), 1u);
  EXPECT_EQ(run.harness.traceLog().count("[Main] 次のシーン: SelectScene"), 1u);
  EXPECT_TRUE(rt::Browser::recorded().empty()) << "privacy and friend were out of reach while leaving";
  EXPECT_EQ(run.app->soundMaster->sm->getCurrentBGM(), "select_bgm") << "the music goes on into the stage select";
}

TEST(TitleScene, ThePrivacyPageOpensOnTheWebSiteAndNothingWithoutOne) {
  struct Case {
    std::string webHost;
    std::vector<std::string> opened;
  };
  for (const Case& c : {Case{"127.0.0.1:8080", {"http://127.0.0.1:8080/app_p/privacy.html"}}, Case{"", {}}}) {
    SCOPED_TRACE(c.webHost);
    rt::LaunchOptions options;
    options.webHost = c.webHost;
    TitleRun run(options);
    run.toAnimFrame(TitleScene::kButtonsFrame - 2);
    run.tapAt(kPrivacy);
    EXPECT_TRUE(rt::Browser::recorded().empty()) << "hidden before frame 48";
    run.toAnimFrame(TitleScene::kButtonsFrame + 10);
    run.tapAt(kPrivacy);
    EXPECT_EQ(rt::Browser::recorded(), c.opened);
    EXPECT_EQ(run.harness.traceLog().count("_pri_btn() @ Webサイトのホストが設定されていないため開きません。"),
              c.webHost.empty() ? 1u : 0u);
    EXPECT_EQ(run.title()->ido_flg, 0) << "nothing else on the title changes";
  }
}

TEST(TitleScene, TheFriendPopUpHoldsTheTitleAndItsButtonsAnswerOnlyAtRest) {
  rt::LaunchOptions options;
  options.apiHost = "127.0.0.1:8443";
  TitleRun run(options);
  const std::string friendPage = "https://127.0.0.1:8443/qm-friend?126-banner";

  // Asked for while the unseen fall-in still runs: it opens when the fall-in has ended.
  run.toAnimFrame(TitleScene::kButtonsFrame + 1);
  ASSERT_EQ(run.wipe()->_is_stat(), 1) << "the fall-in still runs";
  run.tapAt(kFriend);
  EXPECT_EQ(run.title()->lineFlg, 1);
  EXPECT_EQ(run.friendPop(), nullptr);
  ASSERT_TRUE(run.harness.stepUntil([&] { return run.friendPop() != nullptr; }, 30));
  EXPECT_EQ(run.wipe()->_is_stat(), 0) << "opened in the step after the fall-in ended";
  LinePop& pop = *run.friendPop();
  EXPECT_TRUE(pop.isStat());
  EXPECT_EQ(pop.y(), 100);
  EXPECT_EQ(run.title()->getChildIndex(&pop), run.title()->numChildren() - 1);

  // Its buttons are inert while it opens.
  ASSERT_LT(pop.currentFrame(), LinePop::kInputFrame - 2);
  run.tapAt(kAdd);
  run.tapAt(kBack);
  EXPECT_TRUE(rt::Browser::recorded().empty());
  EXPECT_TRUE(pop.isStat());

  // At rest: add opens the friend page any number of times and the pop-up stays; a tap where the
  // start button lies under it does nothing, even once the intro rests.
  ASSERT_TRUE(run.harness.stepUntil([&] { return pop.currentFrame() == LinePop::kInputFrame; }, 20));
  run.tapAt(kAdd);
  run.tapAt(kAdd);
  EXPECT_EQ(rt::Browser::recorded(), (std::vector<std::string>{friendPage, friendPage}));
  EXPECT_TRUE(pop.isStat());
  run.toAnimFrame(run.anim()->totalFrames());
  run.tapAt(kStart);
  EXPECT_EQ(run.title()->ido_flg, 0);
  EXPECT_TRUE(popuptest::matchesReference(*run.screen(), "title_friend_open"));

  // Back closes it; the title answers again.
  run.tapAt(kBack);
  EXPECT_FALSE(pop.isStat());
  EXPECT_FALSE(pop.visible());
  EXPECT_EQ(pop.x(), 3000);
  run.tapAt(kAdd);
  EXPECT_EQ(rt::Browser::recorded().size(), 2u) << "a closed pop-up answers nothing";
  run.tapAt(kFriend);
  run.harness.step();
  EXPECT_TRUE(pop.isStat()) << "the same pop-up opens again";
  ASSERT_TRUE(run.harness.stepUntil([&] { return pop.currentFrame() == LinePop::kInputFrame; }, 20));
  run.tapAt(kBack);
  run.tapAt(kStart);
  EXPECT_EQ(run.title()->ido_flg, 2);
}

TEST(TitleScene, AModalAdvertHoldsTheIntroWhereItIs) {
  TitleRun run;
  ScriptedAds& ads = run.scriptedAds();
  run.toAnimFrame(20);
  ads.interMCShown = true;
  run.harness.step();
  const int animAt = run.anim()->currentFrame(), logoAt = run.logo()->currentFrame();
  run.harness.step(40);
  EXPECT_EQ(run.anim()->currentFrame(), animAt);
  EXPECT_EQ(run.logo()->currentFrame(), logoAt);
  EXPECT_EQ(run.title()->_stopFlg, 1);
  EXPECT_FALSE(run.button("priBtn")->visible());

  ads.interMCShown = false;
  run.harness.step(2);
  EXPECT_EQ(run.anim()->currentFrame(), animAt + 1) << "plays on from where it was";
  EXPECT_EQ(run.title()->_stopFlg, 0);

  // Held again once the logo rests on its last frame: the intro plays on, the logo stays.
  ASSERT_TRUE(run.harness.stepUntil([&] { return run.logo()->currentFrame() == run.logo()->totalFrames(); }, 40));
  ads.interMCShown = true;
  run.harness.step(10);
  ads.interMCShown = false;
  run.harness.step(5);
  EXPECT_EQ(run.logo()->currentFrame(), run.logo()->totalFrames());
  EXPECT_FALSE(run.logo()->isPlaying());
  EXPECT_TRUE(run.anim()->isPlaying());
}

TEST(TitleScene, AnAdvertHeldOnALogoCueStartsTheCueAgainOnEveryStep) {
  TitleRun run;
  ScriptedAds& ads = run.scriptedAds();
  // Shown as the logo steps onto frame 13 (the timeline moves before the frame step runs).
  ASSERT_TRUE(run.harness.stepUntil([&] { return run.logo()->currentFrame() == 12; }, 40));
  ads.interMCShown = true;
  run.sounds.clear();
  run.harness.step(3);
  const std::string cue = soundOf("SE_KATI2");
  EXPECT_EQ(played(run.sounds), (std::vector<std::string>{cue, cue, cue}));
  EXPECT_EQ(run.logo()->currentFrame(), 13);
}

TEST(TitleScene, ARebootBringsTheTitleBackWithTheFullScreenAdvertAgain) {
  AppFolder folder;
  life::Game game;
  game.toSelect();
  EXPECT_EQ(game.main().adManager->zengamenCnt, 1);
  game.systemDeactivate();
  game.harness.advanceMs(900'000);
  game.systemActivate();
  ASSERT_TRUE(game.harness.stepUntil([&] { return game.live() == SceneClass::of<TitleScene>(); }, 100));
  EXPECT_EQ(game.main().adManager->zengamenCnt, 1) << "counted from 0 again after the reboot";
}

TEST(TitleScene, TheControlsAreWhereTheReadmeSaysAndAboveTheAdvertBand) {
  TitleRun run;
  run.toAnimFrame(run.anim()->totalFrames());
  struct Row {
    const char* path;
    rt::Point at;
  };
  for (const Row& r : {Row{"_start_btn._nakami", kStart}, Row{"priBtn", kPrivacy}, Row{"lineBtn", kFriend}}) {
    SCOPED_TRACE(r.path);
    expectControlAt(run.anim()->findByPath(r.path), r.at);
  }
  run.tapAt(kFriend);
  ASSERT_TRUE(run.harness.stepUntil([&] { return run.friendPop() && run.friendPop()->currentFrame() == 9; }, 30));
  for (const Row& r : {Row{"dialogMC.addBtn", kAdd}, Row{"dialogMC.backBtn", kBack}}) {
    SCOPED_TRACE(r.path);
    expectControlAt(run.friendPop()->findByPath(r.path), r.at);
  }
}

TEST(TitleScene, PicturesOfTheTitle) {
  TitleRun run;
  // The first frame without the loading cover, the white of the opening fading.
  ASSERT_TRUE(run.harness.stepUntil([&] { return !run.app->sceneController->loading->isShown(); }, 20));
  EXPECT_TRUE(popuptest::matchesReference(*run.screen(), "title_first_frame"));
  run.toAnimFrame(17);
  EXPECT_TRUE(popuptest::matchesReference(*run.screen(), "title_mid_intro"));
  run.toAnimFrame(run.anim()->totalFrames());
  run.harness.step(20);
  EXPECT_TRUE(popuptest::matchesReference(*run.screen(), "title_at_rest"));
}

}  // namespace
