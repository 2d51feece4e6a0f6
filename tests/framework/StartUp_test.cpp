// The game from its start on an empty app-storage folder: the start-up sequence, the first-run
// save data reaching the disk before the install ping reaches the server, the first scene after
// the one-time gate, and a later scene change, frame by frame at 24 frames per second.
#include <gtest/gtest.h>

#include "adverts/AdManager.h"
#include "framework/BitmapDataMaster.h"
#include "framework/Loading.h"
#include "framework/MainShori.h"
#include "framework/MyClickManager.h"
#include "framework/MySound.h"
#include "framework/MySoundManager.h"
#include "framework/Pro.h"
#include "framework/SoundMaster.h"
#include "runtime/core/Runtime.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"
#include "savedata/Tables.h"
#include "savedata/TextManager.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"
#include "services/MyDB.h"
#include "services/MyOptIn.h"
#include "SpineFixture.h"
#include "support/InHouseAdvertPages.h"

namespace {

using namespace spine;

const std::string kPing = "/install/kumipa2_install.php";

// One boot of the game on the folder, with the API host on the loopback server.
struct Boot {
  explicit Boot(const rt::testkit::TestHttpsServer* server, double fps = 24) : harness(fps) {
    rt::LaunchOptions options;
    if (server) options.apiHost = "127.0.0.1:" + std::to_string(server->port());
    rt::LaunchOptions::setCurrent(options);
    app = harness.start<Main>();
  }
  SceneController& controller() { return *app->sceneController; }
  Loading& cover() { return *controller().loading; }
  IFScene* live() { return controller().getStartScene(); }
  std::size_t lines(const std::string& fragment) const { return harness.traceLog().count(fragment); }

  rt::Harness harness;
  NoAdvertPages noAdvertPages;  // the title's advert would hold the intro these tests count
  std::shared_ptr<Main> app;
};

TEST(StartUp, AFirstStartWritesItsSaveDataThenPingsThenShowsTheTitle) {
  AppFolder folder;
  rt::testkit::TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  rt::testkit::ScriptedAnswer held;
  held.body = "ok";
  held.hold = true;  // the answer waits, so the ping is seen in flight
  server.script(kPing, held);
  Boot boot(&server);
  Main& app = *boot.app;

  // The services, each made by its step.
  EXPECT_EQ(Main::getInstance(), &app);
  EXPECT_EQ(app.domain, "127.0.0.1:" + std::to_string(server.port()));
  ASSERT_TRUE(app.so && app.mainShori && app.myDB && app.adManager && app.sceneController && app.myClickManager &&
              app.pro && app.soundMaster && app.bitmapDataMaster && app._tables && app.textManager);
  ASSERT_TRUE(app.mainShori->optIn);
  EXPECT_EQ(MainShori::instance(), app.mainShori.get());
  EXPECT_EQ(app.pro->dispHoseiY, 0);
  EXPECT_EQ(app.fps, 24);
  EXPECT_EQ(app.fps_h, 12);

  // The first-run save data, on disk when the constructor returns, before any frame has run and
  // so before the install ping can have left.
  const rt::ObjectPtr disk = folder.primaryOnDisk();
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->get("ini").toInt(), 1);
  EXPECT_EQ(disk->get("kagi_su")[1].toInt() + disk->get("kagi_su")[2].toInt() + disk->get("kagi_su")[3].toInt(), 3);
  EXPECT_EQ(disk->get("clear_data")[7][5].toInt(), 100);
  EXPECT_EQ(disk->get("chudan_data")[1][1].array()->length(), 51u);
  EXPECT_FALSE(disk->has("install"));

  // The first change was asked with no previous scene, and the policy said no.
  EXPECT_EQ(boot.lines("[Main] 前のシーン: null"), 1u);
  EXPECT_EQ(boot.lines("[Main] 次のシーン: TitleScene"), 1u);
  EXPECT_EQ(boot.lines("appStartCallback()"), 0u);
  EXPECT_EQ(boot.cover().currentFrame(), 2);
  EXPECT_TRUE(boot.cover().isShown());

  // Frame by frame: the cover comes down (frames 1-7), the title is made under it in frame 8,
  // the one-time gate (two frames within 100 ms) restarts its window there and passes in frame
  // 10, the title starts in frame 11 as the cover starts to lift, and the cover is gone in 18.
  TitleScene* title = nullptr;
  for (int frame = 1; frame <= 20; ++frame) {
    boot.harness.step();
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(boot.lines("[Main] appStartCallback() @ アプリ起動。"), frame >= 8 ? 1u : 0u);
    EXPECT_EQ(boot.live() != nullptr, frame >= 11);
    EXPECT_EQ(boot.cover().isShown(), frame < 18);
    if (frame <= 7) { EXPECT_EQ(boot.cover().currentFrame(), frame + 2); }
    if (frame >= 8 && frame <= 11) { EXPECT_EQ(boot.cover().currentFrame(), BaseLoading::kHoldFrame); }
    if (frame >= 12 && frame <= 17) { EXPECT_EQ(boot.cover().currentFrame(), frame); }
    if (frame == 11) title = dynamic_cast<TitleScene*>(boot.live());
  }
  ASSERT_TRUE(title);
  EXPECT_EQ(app.sceneController->getStartClass(), SceneClass::of<TitleScene>());
  EXPECT_TRUE(title->started());
  auto* intro = dynamic_cast<rt::MovieClip*>(title->getChildByName("_anim"));
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->currentFrame(), 20 - 11 + 1) << "the intro plays from frame 1 from _start on";
  ASSERT_TRUE(app.perspectiveProjection().has_value()) << "set once the root is on the stage";
  EXPECT_DOUBLE_EQ(app.perspectiveProjection()->fieldOfView, 55);
  EXPECT_DOUBLE_EQ(app.perspectiveProjection()->projectionCenter.x, 320);
  EXPECT_DOUBLE_EQ(app.perspectiveProjection()->projectionCenter.y, 490);

  // The install ping is at the server, unanswered: the first-run data are on disk already, the
  // ping's own result not yet. Its answer is then stored and flushed.
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return server.requestCount(kPing) == 1; }));
  // Among the game's other requests (the ad unit ids), the ping.
  const std::string ping = server.requestLines(kPing).at(0);
  EXPECT_NE(ping.find("mode=ini"), std::string::npos) << ping;
  EXPECT_NE(ping.find("app_id=126"), std::string::npos);
  EXPECT_NE(ping.find("os=2"), std::string::npos);
  EXPECT_EQ(folder.primaryOnDisk()->get("ini").toInt(), 1);
  EXPECT_FALSE(folder.primaryOnDisk()->has("install"));
  EXPECT_EQ(app.myDB->install_chu, 1);
  server.release(kPing);
  ASSERT_TRUE(rt::testkit::pumpUntil([&] { return app.myDB->install_chu == 0; }));
  EXPECT_EQ(folder.primaryOnDisk()->get("install").toInt(), 1);
  EXPECT_EQ(folder.primaryOnDisk()->get("install_date_label").toText(), MyDB::dateLabel(rt::wallTime()));
  EXPECT_EQ(folder.primaryOnDisk()->get("ini").toInt(), 1);
}

TEST(StartUp, ALaterChangeSwapsUnderTheCoverAndPassesTheDefaultGate) {
  AppFolder folder;
  Boot boot(nullptr);
  Main& app = *boot.app;
  ASSERT_TRUE(boot.harness.stepUntil([&] { return boot.live() != nullptr; }, 50));
  boot.harness.step(20);
  auto title = std::dynamic_pointer_cast<TitleScene>(dynamic_cast<rt::DisplayObject*>(boot.live())->self());
  ASSERT_TRUE(title);

  // The title asks for the stage select from its frame handler, as after its departure wipe.
  bool asked = false;
  title->addEventListener(rt::events::ENTER_FRAME, [&](rt::Event&) {
    if (asked) return;
    asked = true;
    app.sceneController->toScene(SceneClass::of<SelectScene>());
  });
  boot.harness.step();  // frame 0 of the change
  ASSERT_TRUE(asked);
  EXPECT_FALSE(title->started()) << "_remove ran at once";
  EXPECT_EQ(boot.lines("[Main] 前のシーン: TitleScene"), 1u);
  EXPECT_EQ(boot.lines("[Main] 次のシーン: SelectScene"), 1u);

  for (int frame = 1; frame <= 30; ++frame) {
    boot.harness.step();
    SCOPED_TRACE("frame " + std::to_string(frame));
    const bool swapped = frame >= 8;
    EXPECT_EQ(title->parent() == nullptr, swapped) << "the title leaves the root in the swap frame";
    EXPECT_EQ(title->numChildren() == 0, swapped) << "_delete released its children";
    EXPECT_FALSE(title->started()) << "no frame of the title after _remove";
    EXPECT_EQ(boot.lines("[MyOptIn] call() @ オプトイン実行"), swapped ? 1u : 0u) << "leaving the title";
    auto* select = dynamic_cast<SelectScene*>(app.sceneController->getStartScene());
    EXPECT_EQ(select != nullptr, frame >= 21) << "gate passed in frame 20, start in 21";
    EXPECT_EQ(boot.cover().isShown(), frame < 28);
  }
  EXPECT_EQ(app.adManager->getLastInterChangeCnt(), 1) << "the first change had no previous scene";
}

TEST(StartUp, ASecondStartKeepsTheProgressAndSendsNothingWithoutAHost) {
  AppFolder folder;
  {
    Boot first(nullptr);
    first.app->so->data->get("clear_data")[1].set(1, 3);
    first.app->so->data->set("soundNg", 1);
    first.app->so->flush();
  }
  MyFileObject::test_NewRun();
  Boot second(nullptr);
  EXPECT_EQ(second.app->so->data->get("clear_data")[1][1].toInt(), 3) << "ini 1: no first-run data again";
  EXPECT_TRUE(second.app->domain.empty());
  // Step 14 after step 13, and before the first change's policy lines of step 16.
  const auto& lines = second.harness.traceLog().lines();
  const auto ping = std::find(lines.begin(), lines.end(), "[MyDB] _install() @ API サーバーが設定されていないため送信しません。");
  const auto policy = std::find(lines.begin(), lines.end(), "[Main] ************** interAdCheckCallback ***************");
  ASSERT_NE(ping, lines.end());
  ASSERT_NE(policy, lines.end());
  EXPECT_LT(ping, policy);
  EXPECT_EQ(second.app->soundNg(), 0) << "the property is not read back from the store";
}

// Each step of the start-up uses what the steps before it made: the store opened before the
// lifecycle's set-up saves into it and before the sound service reads the switch from it; the
// frame counts made from the rate the lifecycle read.
TEST(StartUp, EachStepFindsWhatTheStepsBeforeItMade) {
  AppFolder folder;
  {
    Boot first(nullptr);
    first.app->so->data->set("soundNg", 1);
    first.app->so->flush();
  }
  MyFileObject::test_NewRun();
  Boot second(nullptr);
  Main& app = *second.app;
  EXPECT_EQ(app.so->data->get("event_user_kubun").toInt(), 1) << "no install ping has succeeded yet";
  app.soundMaster->playBGM("select_bgm");
  EXPECT_DOUBLE_EQ(app.soundMaster->sm->findBGM("select_bgm")->soundChannel()->volume(), 0) << "the stored switch";
  EXPECT_EQ(app.fps_h, 12) << "the frame counts from the rate the lifecycle read";
}

TEST(StartUp, FrameCountsFollowTheRuntimesRate) {
  AppFolder folder;
  Boot boot(nullptr, 30);
  EXPECT_EQ(boot.app->fps, 30);
  EXPECT_EQ(boot.app->fps_h_h, 7);
  // The one-time gate at 30: trunc(3) x 0.6 = 1.8, two frames within 100 ms; the title starts in
  // frame 11 as at 24.
  ASSERT_TRUE(boot.harness.stepUntil([&] { return boot.live() != nullptr; }, 50));
  EXPECT_EQ(boot.harness.frames(), 11u);
}

TEST(StartUp, TheSoundSwitchClampsAndStoresWithoutAFlush) {
  AppFolder folder;
  Boot boot(nullptr);
  Main& app = *boot.app;
  struct Case {
    int written, stored;
  };
  for (const Case c : {Case{5, 1}, Case{-3, 0}, Case{1, 1}, Case{0, 0}}) {
    app.soundNg(c.written);
    EXPECT_EQ(app.soundNg(), c.stored) << c.written;
    EXPECT_EQ(app.so->data->get("soundNg").toInt(), c.stored) << c.written;
  }
  app.soundNg(1);
  EXPECT_EQ(folder.primaryOnDisk()->get("soundNg").toInt(), 0) << "no flush";
}

TEST(StartUp, ASecondApplicationObjectChangesNothing) {
  AppFolder folder;
  Boot boot(nullptr);
  auto second = std::make_shared<Main>();
  EXPECT_EQ(Main::getInstance(), boot.app.get());
  EXPECT_FALSE(second->so);
  EXPECT_FALSE(second->sceneController);
  second.reset();
  EXPECT_EQ(Main::getInstance(), boot.app.get());
}

}  // namespace
