// The lifecycle on the virtual clock, with the whole game booted on an empty app-storage folder:
// suspension and resumption around the 900 s reboot limit, the app-initiated pause of a video
// advert that ends with a native event while the frame rate is 0, the order of the store's and
// the lifecycle's listeners, exit, what a suspension reaches (the live scene, the music, the tap
// registry's move loops) and what a resume brings (the reboot's resets, the resume interstitial's
// conditions), and the screen fitting over screen shapes.
#include "framework/MainShori.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LifecycleFixture.h"
#include "adverts/AdManager.h"
#include "framework/Pro.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/SoundMaster.h"
#include "framework/MyClickManager.h"
#include "framework/quillkit/Device.h"
#include "framework/quillkit/IFLogger.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Sprite.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionRegistry.h"
#include "runtime/platform/StatusEvent.h"
#include "savedata/MyFileObject.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"
#include "services/MyOptIn.h"

namespace {

using life::Game;
using spine::AppFolder;
using spine::ScriptedAds;

// The wall clock cut to whole seconds in 32 bits, the form in which lastAppData is compared below.
// The comparison is exact because no virtual time passes between the suspension and the read.
std::int32_t wallSeconds() { return static_cast<std::int32_t>(rt::wallTime() / 1000); }

// The three absences sit just under the limit, on it and far beyond it, so the limit itself counts
// as a reboot. Each case boots its own game on its own folder, which keeps a stored lastAppData
// from reaching the next one.
TEST(Lifecycle, AResumeKeepsTheSceneUpTo899SecondsAndRebootsToTheTitleFrom900) {
  struct Case {
    std::int64_t awayMs;
    bool reboots;
  };
  for (const Case c : {Case{899'000, false}, Case{900'000, true}, Case{3'600'000, true}}) {
    SCOPED_TRACE(c.awayMs);
    AppFolder folder;
    Game game;
    game.toSelect();
    // Held weakly, so that a new scene made where the old one was freed cannot pass for it.
    auto* selectScene = dynamic_cast<rt::DisplayObject*>(game.scenes().getStartScene());
    ASSERT_NE(selectScene, nullptr);
    const std::weak_ptr<rt::DisplayObject> select = selectScene->shared_from_this();
    // At 24 frames a second an absence of 899 s would add 21,576 frames, so an unchanged count
    // shows that the loop really stood still while the clock moved.
    const std::uint64_t frames = game.harness.frames();

    game.systemDeactivate();
    EXPECT_EQ(game.main().chudanFlg, 1);
    EXPECT_EQ(game.frameRate(), 0);
    // The configured rate stays at 24 while the running rate is 0; the resume below brings the
    // running rate back to this same number.
    EXPECT_EQ(game.main().fps, 24);
    EXPECT_EQ(game.main().so->data->get("lastAppData").toInt(), wallSeconds());
    game.harness.advanceMs(c.awayMs);
    EXPECT_EQ(game.harness.frames(), frames) << "no frame runs while suspended";

    game.systemActivate();
    EXPECT_EQ(game.main().chudanFlg, 0);
    EXPECT_EQ(game.frameRate(), 24);
    // Checked before any frame is stepped: the decision to reboot is taken inside the activation
    // itself. The title scene is looked for only after the 40 frames that follow.
    EXPECT_EQ(game.harness.traceLog().count("[Main] rebootCallback() @ ゲーム再起動。"), c.reboots ? 1u : 0u);
    game.harness.step(40);
    if (c.reboots) {
      EXPECT_EQ(game.live(), SceneClass::of<TitleScene>());
    } else {
      EXPECT_EQ(dynamic_cast<rt::DisplayObject*>(game.scenes().getStartScene()), select.lock().get())
          << "the same scene goes on";
      // A destroyed scene locks to null and a failed cast is null as well, so the equality above
      // could hold between two nulls. This line rules that out.
      EXPECT_FALSE(select.expired());
    }
  }
}

// Both absences last 1,000 s, past the 900 s limit, so it is the stored second or the clock that
// has to prevent the reboot, not a short stay away.
TEST(Lifecycle, ResumesThatNeverReboot) {
  struct Case {
    const char* what;
    std::optional<std::int32_t> lastAppData;  // rewritten while suspended
    double wallShiftMs;
  };
  const Case cases[] = {
      {"never stored", 0, 0},
      {"the clock now lies before the suspension", std::nullopt, -2'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppFolder folder;
    Game game;
    game.toSelect();
    game.systemDeactivate();
    // Has to come after the suspension, which writes lastAppData itself and would overwrite the 0.
    // A case with no value leaves the second just written in place.
    if (c.lastAppData) game.main().so->data->set("lastAppData", *c.lastAppData);
    game.harness.advanceMs(1'000'000);
    // For the second case, 1,000 s forward and 2,000 s back put the wall clock 1,000 s before the
    // stored second, so the elapsed time is negative. The first case shifts by 0.
    rt::Runtime::get().virtualClock()->shiftWall(c.wallShiftMs);
    game.systemActivate();
    EXPECT_EQ(game.harness.traceLog().count("rebootCallback()"), 0u);
  }
}

// The 10 s between the two notices make a second write visible: lastAppData would be 10 higher,
// and the time away would be measured from the wrong moment. One activation afterwards is enough
// to restore the frame rate, so suspensions do not nest.
TEST(Lifecycle, ASecondDeactivateChangesNothing) {
  AppFolder folder;
  Game game;
  game.toSelect();
  game.systemDeactivate();
  const std::int32_t stored = game.main().so->data->get("lastAppData").toInt();
  const std::size_t callbacks = game.harness.traceLog().count("deactivateCallback()");
  game.harness.advanceMs(10'000);
  game.systemDeactivate();
  EXPECT_EQ(game.main().so->data->get("lastAppData").toInt(), stored);
  EXPECT_EQ(game.harness.traceLog().count("deactivateCallback()"), callbacks);
  game.systemActivate();
  EXPECT_EQ(game.frameRate(), 24);
}

// A stand-in for the mediation SDK's extension: the video plays until the test ends it, and its
// close arrives as a native event on a later pump, as a phone's does.
struct FakeVideo : rt::ExtensionStandIn {
  // Returns an empty value at once whatever the name, so "play" does not block until the video is
  // over. The close has to be queued separately as a status event.
  rt::Value call(std::string_view name, std::span<const rt::Value>, rt::ExtensionContext&) override {
    plays += name == "play";
    return {};
  }
  int plays = 0;
};

// The system suspension at the start is a control: it shows that these adverts are able to produce
// the resume interstitial. Without it, the count of 0 at the end could just as well come from
// adverts that were not ready.
TEST(Lifecycle, AnAppInitiatedPauseNeverRebootsAndShowsNoResumeInterstitial) {
  AppFolder folder;
  Game game;
  game.toSelect();
  ScriptedAds& ads = game.readyAds();
  ASSERT_TRUE(game.shori().optIn->optInCompleted());

  // A system suspension with the same adverts does show the resume interstitial.
  game.systemDeactivate();
  game.harness.advanceMs(10'000);
  game.systemActivate();
  EXPECT_EQ(std::count(ads.calls.begin(), ads.calls.end(), "_start_interAdMC Chudan"), 1);
  // Dropping the control's entry lets the last count cover the app's own pause and the runtime
  // notices that arrive during it.
  ads.calls.clear();

  // The factory has to be registered before a context is created under the same id. Registration
  // goes through a static function and outlives this test's objects, which is why the id is
  // removed at the end.
  rt::ExtensionRegistry::add("test.FakeVideo", [](std::string_view) { return std::make_unique<FakeVideo>(); },
                             "<extension><versionNumber>1.0</versionNumber></extension>");
  auto sdk = rt::ExtensionContext::createExtensionContext("test.FakeVideo");
  // The advert coordinator's part: pause the app, play, and end the pause when the video closes.
  sdk->addEventListener(rt::events::STATUS, [&](rt::Event& e) {
    // Only the code "closed" ends the pause; another status from the extension leaves the app
    // suspended.
    if (static_cast<rt::StatusEvent&>(e).code() == "closed") game.shori().activate();
  });
  const std::weak_ptr<rt::DisplayObject> select =
      dynamic_cast<rt::DisplayObject*>(game.scenes().getStartScene())->shared_from_this();
  game.shori().deactivate();
  sdk->call("play");
  // Both kinds of pause set chudanFlg to 1, so that flag cannot tell them apart. This static one
  // marks the pause as the app's own, and it has to be false again once the pause ends.
  EXPECT_TRUE(MainShori::chudanSystemFlg);
  EXPECT_EQ(game.main().chudanFlg, 1);
  EXPECT_EQ(game.frameRate(), 0);

  // The runtime's own notices change nothing while the video plays.
  game.systemActivate();
  EXPECT_EQ(game.frameRate(), 0);
  game.systemDeactivate();
  // Two hours are eight times the 900 s limit. Were the surrounding pair of runtime notices
  // handled as an ordinary suspension, the second of them would reboot the game behind the video.
  game.harness.advanceMs(2 * 3'600'000);  // hours in the video
  game.systemActivate();
  EXPECT_EQ(game.main().chudanFlg, 1);

  // Delivery runs the listener above, so the whole resume takes place inside the dispatch of this
  // event. With the frame rate at 0, it must not depend on a frame.
  sdk->queueStatus("closed", "");
  game.harness.advanceMs(1);  // the next pump delivers it, with no frame running
  EXPECT_EQ(game.main().chudanFlg, 0);
  EXPECT_EQ(game.frameRate(), 24);
  EXPECT_FALSE(MainShori::chudanSystemFlg);
  game.harness.step(40);
  EXPECT_EQ(dynamic_cast<rt::DisplayObject*>(game.scenes().getStartScene()), select.lock().get());
  EXPECT_FALSE(select.expired());
  EXPECT_EQ(game.harness.traceLog().count("rebootCallback()"), 0u);
  EXPECT_EQ(std::count(ads.calls.begin(), ads.calls.end(), "_start_interAdMC Chudan"), 0);
  rt::ExtensionRegistry::remove("test.FakeVideo");
}

// An unmatched activate() has to be ignored completely: the flag and the frame rate keep their
// values and activateCallback() is not traced.
TEST(Lifecycle, TheEndOfAPauseThatWasNeverOpenedChangesNothing) {
  AppFolder folder;
  Game game;
  game.toSelect();
  game.shori().activate();
  EXPECT_EQ(game.main().chudanFlg, 0);
  EXPECT_EQ(game.frameRate(), 24);
  EXPECT_EQ(game.harness.traceLog().count("activateCallback()"), 0u);
}

// Reads the store's activation state each time the lifecycle writes a banner.
struct StoreWatch : IFLogger {
  explicit StoreWatch(std::shared_ptr<MyFileObject> s) : store(std::move(s)) {}
  void log(std::string_view, std::string_view, std::optional<std::string_view>) override {}
  void debug(std::string_view, std::optional<std::string_view>) override {}
  // Samples the store at the moment the lifecycle's own listener is writing, which a check made
  // after the whole dispatch could not do. An entry is the banner's word, the activation number
  // and, if set, the exit mark, such as "アプリ中断 1"; a message with none of the three words adds
  // nothing.
  void info(std::string_view message, std::optional<std::string_view>) override {
    for (const char* word : {"アプリ中断", "アプリ復帰", "アプリ終了"}) {
      if (std::string_view(message).find(word) != std::string_view::npos) {
        seen.push_back(std::string(word) + " " + std::to_string(store->activation()) + (store->exiting() ? " exiting" : ""));
      }
    }
  }
  void warning(std::string_view, std::optional<std::string_view>) override {}
  void error(std::string_view, std::optional<std::string_view>) override {}
  std::shared_ptr<MyFileObject> store;
  std::vector<std::string> seen;
};

// The samples fix the order on both sides. On suspension the banner sees 1 and the store stands at
// 2 afterwards, so the store has a listener before ours and another after it. On resume the banner
// already sees 0, and on exit the exit mark is already set, so there the store goes first.
TEST(Lifecycle, TheStoresListenersRunAroundTheLifecycles) {
  AppFolder folder;
  Game game;
  game.toSelect();
  StoreWatch watch(game.store());
  game.shori().setDebugLogEnabled();
  game.shori().setLogger(&watch);

  game.systemDeactivate();
  EXPECT_EQ(game.store()->activation(), 2) << "its last deactivate listener ran after ours";
  EXPECT_EQ(game.store()->lastWriteNo(), 2) << "lastAppData went to the suspension copy";
  game.systemActivate();
  game.harness.stage().dispatchEvent(rt::Event(std::string(rt::events::EXITING), false, true));
  EXPECT_EQ(watch.seen, (std::vector<std::string>{"アプリ中断 1", "アプリ復帰 0", "アプリ終了 0 exiting"}));
  EXPECT_EQ(game.harness.traceLog().count("[Main] exitCallback() @ アプリ終了。"), 1u);
  // The watch is declared after the game and is destroyed before it, so the raw pointer has to be
  // taken back while both still exist.
  game.shori().setLogger(nullptr);
}

// --- what a suspension and a resume reach ---

// The game on a probe scene that notes what it is told, with the music playing.
struct ProbeGame : Game {
  // The scene log is cleared only once the probe is live, so tests see just what it is told later.
  // The music then plays for 2,000 ms, which puts its position well past the start before a test
  // suspends the game.
  ProbeGame() {
    toSelect();
    scenes().registScence(SceneClass::of<spine::ProbeA>());
    runTo(SceneClass::of<spine::ProbeA>());
    spine::sceneLog().clear();
    main().soundMaster->playBGM("select_bgm");
    harness.advanceMs(2000);
  }
  // Valid only while the probe is the live scene: on another scene the cast gives null, and there
  // is no check before it is dereferenced.
  spine::Probe& probe() { return *dynamic_cast<spine::Probe*>(scenes().getStartScene()); }
};

TEST(Lifecycle, TheLiveSceneAndTheMusicAreSuspendedAndResumed) {
  AppFolder folder;
  ProbeGame game;
  // Made after the music has started, so the Play entries looked for below can come only from the
  // resume.
  rt::SoundLog sounds;
  game.systemDeactivate();
  EXPECT_EQ(spine::sceneLog(), std::vector<std::string>{"ProbeA._chudan"}) << "where scenes save their progress";
  game.harness.advanceMs(60'000);
  EXPECT_TRUE(sounds.of(rt::SoundLog::Kind::Play).empty()) << "silent while away";

  game.systemActivate();
  EXPECT_EQ(spine::sceneLog(), (std::vector<std::string>{"ProbeA._chudan", "ProbeA._active"}));
  const auto plays = sounds.of(rt::SoundLog::Kind::Play, "SelectBGM");
  ASSERT_EQ(plays.size(), 1u) << "the music comes back";
  // The music had run for about 2,000 ms. A bound of 1,000 leaves room for a delay at the start
  // and still fails if the track begins again at 0.
  EXPECT_GT(plays[0].positionMs, 1000) << "where it was paused, not from the start";
}

TEST(Lifecycle, ARebootStopsTheSoundAndResetsTheAdvertCounters) {
  AppFolder folder;
  ProbeGame game;
  ScriptedAds& ads = game.readyAds();
  // Counted up before the suspension, so that the 0 after the reboot is the result of a reset and
  // not of a counter that was never used.
  ads.addSceneChangeCnt();
  ads.addSceneChangeCnt();
  rt::SoundLog sounds;
  game.systemDeactivate();
  game.harness.advanceMs(900'000);
  game.systemActivate();

  EXPECT_EQ(std::count(ads.calls.begin(), ads.calls.end(), "closeAllAdsAndJisha"), 1);
  EXPECT_EQ(ads.getLastInterChangeCnt(), 0) << "the interstitial counters start again";
  ASSERT_FALSE(sounds.of(rt::SoundLog::Kind::Stop, "SelectBGM").empty());
  // The last entry counts, not just the presence of a Stop: a Play after it would leave the select
  // music running over the title.
  EXPECT_EQ(sounds.entries().back().kind, rt::SoundLog::Kind::Stop) << "nothing plays on into the title";
  EXPECT_EQ(std::count(ads.calls.begin(), ads.calls.end(), "_start_interAdMC Chudan"), 0);
  game.harness.step(40);
  EXPECT_EQ(game.live(), SceneClass::of<TitleScene>());
}

// The first case meets every condition and the others each break one, so a missing interstitial
// points to that condition. Arranging comes after readyAds(), which would otherwise be free to
// overwrite the change, and before the suspension.
TEST(Lifecycle, TheResumeInterstitialNeedsEveryCondition) {
  struct Case {
    const char* intent;
    // A plain function pointer, so the lambdas in the table must capture nothing; they get the
    // case's game and adverts as arguments.
    void (*arrange)(Game&, ScriptedAds&);
    bool appPause;  // suspended and resumed by the app itself rather than the runtime
    bool shown;
  };
  const Case cases[] = {
      {"all met", [](Game&, ScriptedAds&) {}, false, true},
      {"an app-initiated pause", [](Game&, ScriptedAds&) {}, true, false},
      {"the trigger off", [](Game&, ScriptedAds& ads) { ads.setChudanFukkiOn(false); }, false, false},
      {"no rectangle ready", [](Game&, ScriptedAds& ads) { ads.rectanReady = false; }, false, false},
      {"the in-house full screen on screen", [](Game&, ScriptedAds& ads) { ads.zengamenShown = true; }, false, false},
      {"the loading cover shown", [](Game& g, ScriptedAds&) { g.scenes().toScene(SceneClass::of<SelectScene>()); }, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    AppFolder folder;
    Game game;
    game.toSelect();
    ASSERT_TRUE(game.shori().optIn->optInCompleted());
    ScriptedAds& ads = game.readyAds();
    c.arrange(game, ads);
    // A pause has to be ended from the side that opened it: the runtime's activation does not end
    // the app's own pause, as the advert test shows.
    if (c.appPause) game.shori().deactivate();
    else game.systemDeactivate();
    // Ten seconds stay far below the 900 s limit; a reboot would leave the interstitial out for a
    // reason of its own.
    game.harness.advanceMs(10'000);
    if (c.appPause) game.shori().activate();
    else game.systemActivate();
    EXPECT_EQ(std::count(ads.calls.begin(), ads.calls.end(), "_start_interAdMC Chudan"), c.shown ? 1 : 0);
  }

  // Before the opt-in chain has completed (it starts when the title is left).
  AppFolder folder;
  // This case cannot join the table, because toSelect() in the loop leaves the title and the
  // opt-in is complete by then. Running only as far as the title keeps it open.
  Game game;
  game.runTo(SceneClass::of<TitleScene>());
  ASSERT_FALSE(game.shori().optIn->optInCompleted());
  ScriptedAds& ads = game.readyAds();
  game.systemDeactivate();
  game.harness.advanceMs(10'000);
  game.systemActivate();
  EXPECT_EQ(std::count(ads.calls.begin(), ads.calls.end(), "_start_interAdMC Chudan"), 0);
}

// The press is held through the suspension and the resume, so no new press can restart the loop.
// What is tested is that the resume does not restart it either.
TEST(Lifecycle, ASuspensionStopsTheMoveLoopOfAHeldPress) {
  AppFolder folder;
  ProbeGame game;
  auto pad = std::make_shared<rt::Sprite>();
  pad->graphics()->beginFill(0x3BA7C9);
  // Covers the whole design size, so each pointer position used below lies on the pad and no
  // roll-out ends the press.
  pad->graphics()->drawRect(0, 0, 640, 1120);
  pad->graphics()->endFill();
  game.probe().addChild(pad);
  int moves = 0;
  game.main().myClickManager->addEventListenerMove(pad.get(), [&](rt::PointerEvent&) { ++moves; });
  auto drag = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      // The x positions run 300, 303, 306 and so on, and step over the pressed 320. Each frame
      // therefore counts as moved for as long as the loop is running.
      game.harness.move({300.0 + 3 * i, 560});
      game.harness.step();
    }
  };
  game.harness.press({320, 560});
  game.harness.step();
  drag(5);
  ASSERT_GT(moves, 0) << "a held press calls its move callback on the frames the pointer moves";

  game.systemDeactivate();
  game.systemActivate();
  // The count is taken after the resume, so a move call made during the switch itself would not be
  // blamed on the drag that follows.
  const int before = moves;
  drag(10);
  EXPECT_EQ(moves, before) << "the loop ended with the suspension; the next press starts it again";
  game.harness.release({330, 560});
  game.harness.step(2);
}

// The scale comes from the side that limits the fit, and sizes are cut to whole units. For 1080 x
// 1920 the scale is 1080/640 = 1.6875 and 1920/1.6875 = 1137.8 gives 1137. For 1536 x 2048 the
// height limits: 2048/1120 is about 1.829, and 1536 divided by it gives a width of 840.
TEST(ScreenFitting, TableOfScreenShapes) {
  struct Case {
    const char* shape;
    double rX, rY;
    bool desktop;
    // The size for the scenes, which can be smaller than the fitted one: 1170 x 2532 fits at 1385
    // units high but is held to the 1270 passed in. A desktop window keeps 640 x 1120 even where
    // its shape has room for more.
    int width, height;
    // The fitted size before that limit: 1137 high for the 720 x 1280 window and 1120 wide for the
    // square one, although their scenes get 640 x 1120.
    double originalWidth, originalHeight, scale;
  };
  const Case cases[] = {
      {"design size", 640, 1120, false, 640, 1120, 640, 1120, 1},
      {"9:16", 1080, 1920, false, 640, 1137, 640, 1137, 1080.0 / 640},
      {"9:19.5", 1170, 2532, false, 640, 1270, 640, 1385, 1170.0 / 640},
      {"3:4", 1536, 2048, false, 840, 1120, 840, 1120, 1536.0 / 840},
      {"desktop window 9:16", 720, 1280, true, 640, 1120, 640, 1137, 720.0 / 640},
      {"desktop window, design size", 640, 1120, true, 640, 1120, 640, 1120, 1},
      {"desktop window, wide", 1120, 1120, true, 640, 1120, 1120, 1120, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const MainShori::Fit f = MainShori::fitScreen(640, 1120, c.rX, c.rY, c.desktop, 1270, false);
    EXPECT_EQ(f.displayWidth, c.width);
    EXPECT_EQ(f.displayHeight, c.height);
    EXPECT_DOUBLE_EQ(f.originalDisplayWidth, c.originalWidth);
    EXPECT_DOUBLE_EQ(f.originalDisplayHeight, c.originalHeight);
    EXPECT_DOUBLE_EQ(f.screenScale, c.scale);
    EXPECT_FALSE(f.kuroobi);
  }
  // The tall screen from the table again, with only the last argument changed: the same shape
  // leaves kuroobi unset there and sets it here.
  EXPECT_TRUE(MainShori::fitScreen(640, 1120, 1170, 2532, false, 1270, true).kuroobi);
}

// The whole start-up on a phone and in desktop windows: the display size the scenes use and the
// offset that Pro derives from it.
TEST(ScreenFitting, StartUpPublishesTheFitAndTheDisplayOffset) {
  struct Case {
    const char* what;
    std::optional<rt::DeviceInfo::Profile> phone;
    int rX, rY;
    // The offset is half of the height beyond 1120, cut to a whole unit: (1270 - 1120) / 2 = 75
    // and (1137 - 1120) / 2 = 8.5, which gives 8. A height of exactly 1120 gives 0.
    int width, height, dispHoseiY;
    double scale;
  };
  const Case cases[] = {
      {"phone 9:19.5", rt::DeviceInfo::Profile::Ios, 1170, 2532, 640, 1270, 75, 1170.0 / 640},
      {"phone 9:16", rt::DeviceInfo::Profile::Android, 1080, 1920, 640, 1137, 8, 1080.0 / 640},
      {"phone 3:4", rt::DeviceInfo::Profile::Android, 1536, 2048, 840, 1120, 0, 1536.0 / 840},
      {"desktop window", std::nullopt, 720, 1280, 640, 1120, 0, 720.0 / 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Profile, resolution and forget() all have to come before the Game, whose construction runs
    // the start-up that reads them.
    if (c.phone) rt::DeviceInfo::setProfile(*c.phone);
    rt::DeviceInfo::setScreenResolution(c.rX, c.rY);
    Device::forget();
    {
      AppFolder folder;
      // The window's size is the screen on the desktop; a phone's stage starts at its own size.
      Game game({static_cast<double>(c.rX), static_cast<double>(c.rY)});
      EXPECT_EQ(game.main().displayWidth, c.width);
      EXPECT_EQ(game.main().displayHeight, c.height);
      EXPECT_EQ(game.main().pro->dispHoseiY, c.dispHoseiY);
      EXPECT_DOUBLE_EQ(MainShori::screenScale, c.scale);
      EXPECT_EQ(MainShori::STAGE_WIDTH, c.rX) << "pixels, read under no scaling";
      EXPECT_EQ(game.harness.stage().scaleMode(), rt::ScaleMode::ShowAll);
    }
    // Runs after the inner block has destroyed the game. The device settings are static and would
    // carry over; the desktop case sets no profile and relies on the previous phone's being gone.
    rt::DeviceInfo::reset();
    Device::forget();
  }
}

}  // namespace
