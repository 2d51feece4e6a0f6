// The mediation controller on the virtual clock, behind the advert coordinator: the ad-unit answer
// from the loopback server, the SDK's start at the later of the ids and the identifier, the video
// loads with their back-off, and the results of the videos by the reward rules. The native side is
// a stand-in that answers on a later pump, as a phone's does, and fails loads on demand; the
// desktop's simulator is driven by its buttons.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "adverts/AdManager.h"
#include "adverts/AppLovinMax.h"
#include "adverts/InterAdMC.h"
#include "adverts/MaxExtension.h"
#include "adverts/MaxStub.h"
#include "adverts/MaxStubBannerAdView.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/Graphics.h"
#include "runtime/display/Shape.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionError.h"
#include "runtime/platform/ExtensionRegistry.h"
#include "runtime/platform/ExtensionStandIn.h"
#include "runtime/platform/HttpSettings.h"
#include "runtime/testing/Harness.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"
#include "support/MemoryStore.h"

namespace {

using rt::testkit::ScriptedAnswer;
using Profile = rt::DeviceInfo::Profile;

const std::string kPath = "/api_v1/get_max.php";
// The keys end in _and, so these ids count only under the Android profile, which is the Rig's
// default; the iOS cases script keys ending in _ios instead.
const ScriptedAnswer kAllIds{.body = "max_re_and=RV1&max_in_and=IS1&max_ban_and=BN1&max_rec_and=MR1"};

// The phone's side of the mediation extension: it remembers the calls, answers loads on the next
// pump (failing them while `failLoads`), and reports a video loaded until it is shown.
class NativeMax : public rt::ExtensionStandIn {
 public:
  // The state is static because the registry's factory makes the instances and the tests never
  // hold one. It therefore outlives a test, and the Rig constructor has to clear it before each
  // scenario.
  static inline std::vector<std::string> calls;
  // Read at the moment a load is asked for, not when its status is delivered, so a change affects
  // later loads only.
  static inline bool failLoads = false;
  static inline bool failInitialize = false;
  static inline bool loadedIS = false, loadedRV = false;
  // Set by each call and used by status() to speak for the video, so status() needs at least one
  // earlier call from the controller.
  static inline rt::ExtensionContext* context = nullptr;
  // When each interstitial load was asked for, on the runtime's clock.
  static inline std::vector<std::int64_t> interstitialLoadTimes;

  // Each call is recorded as its name followed by its arguments, joined by single spaces, for
  // example "QMWMaxCreateBanner BN1 bottom_center". The line is stored before anything can throw,
  // so a failed start is recorded too.
  rt::Value call(std::string_view name, std::span<const rt::Value> args, rt::ExtensionContext& ctx) override {
    context = &ctx;
    std::string line(name);
    for (const rt::Value& a : args) line += " " + a.toText();
    calls.push_back(line);
    if (name == "QMWMaxInitializeSdk") {
      // Thrown before the status is queued, so a failed start never reports didInitializeSdk.
      if (failInitialize) throw rt::ExtensionError("the native library is missing");
      // Queued rather than dispatched: the SDK must still count as not initialized when the call
      // returns, and become so on a later pump.
      ctx.queueStatus("didInitializeSdk", "AdUnitID:null");
    }
    if (name == "QMWMaxLoadInterstitialAd") {
      interstitialLoadTimes.push_back(rt::getTimer());
      answerLoad(ctx, "IS1", loadedIS);
    }
    if (name == "QMWMaxLoadRewardedAd") answerLoad(ctx, "RV1", loadedRV);
    // The answer is the flag itself, which a show clears, so after one video the controller has to
    // load again before the next can play.
    if (name == "QMWMaxIsReadyInterstitialAd") return loadedIS;
    if (name == "QMWMaxIsReadyRewardedAd") return loadedRV;
    if (name == "QMWMaxShowInterstitialAd") loadedIS = false;
    if (name == "QMWMaxShowRewardedAd") loadedRV = false;
    // The banner and the rectangle load whatever failLoads says; the switch is for the two kinds
    // of video only.
    if (name == "QMWMaxCreateBanner") ctx.queueStatus("didLoad", "AdUnitID:BN1");
    if (name == "QMWMaxCreateMRec") ctx.queueStatus("didLoad", "AdUnitID:MR1");
    return rt::Value();
  }
  // The flag changes at once while the status waits for a pump, so a ready question asked in
  // between already gets the new answer.
  static void answerLoad(rt::ExtensionContext& ctx, const char* id, bool& loaded) {
    loaded = !failLoads;
    ctx.queueStatus(failLoads ? "didFailToLoad" : "didLoad", std::string("AdUnitID:") + id + ",AdNetworkName:Net");
  }
  // Compares whole recorded lines, so arguments have to be included: "QMWMaxInitializeSdk false"
  // matches, while the bare name would count nothing.
  static int count(std::string_view call) {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  // The video tells of something now (a press on it, its close).
  static void status(const char* code, const char* id) { context->dispatchStatus(code, std::string("AdUnitID:") + id); }
};

// A coordinator of our own under a platform profile, asking the loopback server for its ids.
struct Rig {
  // The order matters: the coordinator sends its requests as soon as it is built, so the profile,
  // the cleared statics, the registered extension, the application's store and domain, and the
  // scripted answers all have to be in place before it.
  explicit Rig(ScriptedAnswer answer, Profile profile = Profile::Android) {
    rt::DeviceInfo::setProfile(profile);
    Device::forget();
    NativeMax::calls.clear();
    NativeMax::interstitialLoadTimes.clear();
    NativeMax::failLoads = NativeMax::failInitialize = false;
    NativeMax::loadedIS = NativeMax::loadedRV = false;
    NativeMax::context = nullptr;
    rt::ExtensionRegistry::add(std::string(MaxExtension::EXTENSION_ID),
                               [](std::string_view) { return std::make_unique<NativeMax>(); },
                               "<extension>\n  <id>jp.quillmoss.Max</id>\n  <versionNumber>6.1.0</versionNumber>\n</extension>");
    app.so = std::make_shared<MemoryStore>();
    app.domain = "127.0.0.1:" + std::to_string(server.port());
    server.script(kPath, std::move(answer));
    // Under the iOS profile the review-mode request goes too: no version of ours is under review.
    server.script("/api_v1/get_shinsei.php", ScriptedAnswer{.body = "sinsei_v_no=none"});
    ads = std::make_unique<AdManager>();
    answered(1);
  }
  ~Rig() {
    // The coordinator goes first, while the extension is still registered and the profile still
    // set. Left to the members' own destruction it would outlive both, since that runs after this
    // body.
    ads.reset();
    rt::ExtensionRegistry::remove(MaxExtension::EXTENSION_ID);
    rt::DeviceInfo::reset();
    Device::forget();
    // A bare application object cannot resume, so the app-initiated pause stays open.
    MainShori::chudanSystemFlg = false;
  }
  AppLovinMax& controller() { return *ads->mediation(); }
  // Null as long as there is no bridge, so a test can check for the simulator without checking the
  // bridge first.
  MaxStub* stub() { return controller().bridge() ? controller().bridge()->stub() : nullptr; }
  // The n-th ad-unit answer has arrived and been judged.
  void answered(std::size_t n) {
    // The count only tells that the request reached the server, hence the further settling for the
    // answer to be handled. A request that never comes is no failure here; the callers check the
    // count themselves, so the same wait also serves to show that no extra request was sent.
    rt::testkit::settleUntil([&] { return server.requestCount(kPath) >= n; });
    rt::testkit::settleFor(60);
  }
  // Identifier given and the SDK's start delivered.
  void started(const std::string& id = "IDFA-1") {
    // The bridge is made inside setIDFA when the ids are known; the one millisecond delivers the
    // queued didInitializeSdk, on which the loads are asked for. Their answers need one more pump,
    // which is why many tests advance once more after this call.
    ads->setIDFA(id);
    harness.advanceMs(1);
  }
  void playRewarded() {
    // Results are appended rather than overwritten, so a callback that came twice would show in
    // the size of the list.
    ads->playRewardedAd("Hint", [this](const std::string& r) { results.push_back(r); });
  }
  void playInterstitial() {
    ads->playInterstitial("SceneChange", [this](const std::string& r) { results.push_back(r); }, "SceneChange");
  }

  rt::Harness harness;
  rt::testkit::TestHttpsServer server;
  // Built from the server, which therefore has to be declared above it.
  rt::testkit::TrustTestServer trust{server};
  Main app;
  std::unique_ptr<AdManager> ads;
  std::vector<std::string> results;
};

TEST(AppLovinMax, TheSdkStartsAtTheLaterOfTheIdsAndTheIdentifier) {
  {
    Rig rig(kAllIds);
    EXPECT_TRUE(rig.controller().completedApi());
    EXPECT_EQ(rig.controller().bridge(), nullptr) << "no identifier yet";
    EXPECT_FALSE(rig.ads->isReadyRewardedAd());
    rig.ads->setIDFA("");
    ASSERT_NE(rig.controller().bridge(), nullptr) << "the empty identifier counts as known";
    EXPECT_FALSE(rig.controller().initializedSdk()) << "the SDK reports on a later pump";
    rig.harness.advanceMs(1);
    EXPECT_TRUE(rig.controller().initializedSdk());
    rig.harness.advanceMs(1);
    // The exact order is part of the check. Each video kind is initialized, asked whether it is
    // ready and only then loaded; the banner and the rectangle are hidden right after they are
    // made, so neither appears before it is asked for.
    EXPECT_EQ(NativeMax::calls,
              (std::vector<std::string>{"QMWMaxInitializeSdk false", "QMWMaxInitInterstitialAd IS1",
                                        "QMWMaxIsReadyInterstitialAd", "QMWMaxLoadInterstitialAd",
                                        "QMWMaxInitRewardedAd RV1", "QMWMaxIsReadyRewardedAd", "QMWMaxLoadRewardedAd",
                                        "QMWMaxCreateBanner BN1 bottom_center", "QMWMaxHideBanner BN1",
                                        "QMWMaxCreateMRec MR1", "QMWMaxHideMRec MR1"}));
    EXPECT_TRUE(rig.ads->isReadyRewardedAd());
    EXPECT_TRUE(rig.ads->isReadyInterstitial());
    EXPECT_TRUE(rig.ads->isReadyRectan());
    NativeMax::calls.clear();
    rig.ads->setIDFA("");
    EXPECT_TRUE(NativeMax::calls.empty()) << "the same identifier again changes nothing";
    rig.ads->setIDFA("IDFA-2");
    EXPECT_EQ(NativeMax::count("QMWMaxInitializeSdk false"), 1) << "a new identifier starts the SDK anew";
    // The ids are kept from the first answer: a new identifier restarts the SDK without a second
    // request.
    EXPECT_EQ(rig.server.requestCount(kPath), 1u);
  }
  {
    // The identifier first: the ids' arrival starts the SDK.
    ScriptedAnswer late = kAllIds;
    // Longer than the settling in the Rig constructor, so the request is already under way but
    // unanswered when the identifier is given.
    late.delayMs = 1000;
    Rig rig(late);
    rig.ads->setIDFA("IDFA-1");
    EXPECT_EQ(rig.controller().bridge(), nullptr) << "no ids yet";
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return rig.controller().bridge() != nullptr; }));
    rig.harness.advanceMs(1);
    EXPECT_TRUE(rig.controller().initializedSdk());
  }
}

TEST(AppLovinMax, AFailingBridgeLeavesNothingUsableAndIsLogged) {
  Rig rig(kAllIds);
  // Set after the Rig, whose constructor clears the switch, and before the identifier, which
  // starts the SDK.
  NativeMax::failInitialize = true;
  rig.started();
  EXPECT_EQ(rig.controller().bridge(), nullptr);
  EXPECT_TRUE(rig.harness.traced("SDK 初期化失敗:the native library is missing"));
  EXPECT_FALSE(rig.ads->isReadyRewardedAd());
  rig.playRewarded();
  EXPECT_EQ(rig.results, std::vector<std::string>{"failed"});
  NativeMax::failInitialize = false;
  // A different identifier is needed, because repeating the same one changes nothing.
  rig.started("IDFA-2");
  EXPECT_TRUE(rig.controller().initializedSdk()) << "the next identifier tries again";
}

TEST(AppLovinMax, AnswersThatEndAdvertsForTheRunAndAnswersThatAreAskedAgain) {
  struct Case {
    const char* intent;
    ScriptedAnswer answer;
    bool askedAgain;  // after the retry delay
  };
  ScriptedAnswer cutOff{.body = std::string(400, 'y')};
  cutOff.cutOff = true;
  ScriptedAnswer dropped;
  dropped.closeWithoutAnswer = true;
  // The dividing line is whether the answer could be read. A readable answer without ids for this
  // platform, even an empty one, ends adverts for the run. A bad status, text that does not parse,
  // a cut-off body or a dropped connection is asked again after 5 seconds.
  std::vector<Case> cases = {
      {"empty", {.body = ""}, false},
      {"no child ids", {.body = "&chd=0"}, false},
      {"the same with a line break is parsed, and has no ids", {.body = "&chd=0\n"}, false},
      {"no ids of this platform", {.body = "max_re_ios=RV1&max_in_ios=IS1"}, false},
      {"unparsable", {.body = "max_re_and=%zz"}, true},
      {"an error page with ids in it is not read", {.status = 500, .body = "max_re_and=RV1"}, true},
      {"500 HTML page", ScriptedAnswer::html(500), true},
      {"200 HTML page: not a list of pairs", ScriptedAnswer::html(200, "Parked"), true},
      {"body cut off", cutOff, true},
      {"dropped connection", dropped, true},
  };
  for (Case& c : cases) {
    Rig rig(c.answer);
    rig.ads->setIDFA("IDFA-1");
    EXPECT_FALSE(rig.controller().completedApi()) << c.intent;
    EXPECT_EQ(rig.controller().bridge(), nullptr) << c.intent;
    EXPECT_FALSE(rig.ads->isReadyRewardedAd()) << c.intent;
    // The 4990 ms here and the 20 ms below put the two looks on either side of the 5000 ms retry
    // delay: at 4990 no second request may exist, at 5010 it must.
    rig.harness.advanceMs(4990);
    rig.answered(1);
    EXPECT_EQ(rig.server.requestCount(kPath), 1u) << c.intent << ": not before the delay";
    rig.harness.advanceMs(20);
    rig.answered(c.askedAgain ? 2 : 1);
    EXPECT_EQ(rig.server.requestCount(kPath), c.askedAgain ? 2u : 1u) << c.intent;
    if (!c.askedAgain) continue;
    // Scripted after the second bad answer has been handled, so the third request, due 5 seconds
    // later, is the first to receive ids.
    rig.server.script(kPath, kAllIds);
    rig.harness.advanceMs(5000);
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return rig.controller().completedApi(); })) << c.intent;
    EXPECT_NE(rig.controller().bridge(), nullptr) << c.intent << ": the later answer starts the SDK";
  }
}

TEST(AppLovinMax, AnOversizedOrLateAnswerIsAskedAgain) {
  {
    // The limit has to be lowered before the Rig is built, because its constructor already sends
    // the request and waits for the outcome. The 64 KiB body is then twice the 32 KiB allowed.
    rt::HttpSettings::get().maxAnswerBytes = 32 * 1024;
    ScriptedAnswer large;
    large.streamedBytes = 64 * 1024;
    Rig rig(large);
    rig.harness.advanceMs(5010);
    rig.answered(2);
    EXPECT_EQ(rig.server.requestCount(kPath), 2u);
    EXPECT_FALSE(rig.controller().completedApi());
    // The settings are shared by the whole process, so the default is put back, taken from a
    // freshly made HttpSettings.
    rt::HttpSettings::get().maxAnswerBytes = rt::HttpSettings{}.maxAnswerBytes;
  }
  {
    Rig rig(ScriptedAnswer{.body = "max_re_and=RV1", .hold = true});
    // A held answer runs into the 10 s time-out. At 9990 ms it is still pending; the further 5020
    // ms covers the last 10 ms, the 5000 ms retry delay and a margin of 10 ms.
    rig.harness.advanceMs(9990);
    rig.answered(1);
    EXPECT_EQ(rig.server.requestCount(kPath), 1u);
    rig.harness.advanceMs(10 + 5000 + 10);  // the time-out, then the retry delay
    rig.answered(2);
    EXPECT_EQ(rig.server.requestCount(kPath), 2u);
    rig.server.release(kPath);
  }
}

TEST(AppLovinMax, ABannerIdAloneMakesOnlyTheBanner) {
  // A key with an empty value counts like a missing key: no rewarded call appears in the list
  // below.
  Rig rig(ScriptedAnswer{.body = "max_ban_and=BN1&max_re_and="});
  rig.started();
  EXPECT_TRUE(rig.controller().initializedSdk());
  EXPECT_FALSE(rig.ads->isReadyRewardedAd());
  EXPECT_FALSE(rig.ads->isReadyInterstitial());
  EXPECT_FALSE(rig.ads->isReadyRectan());
  EXPECT_TRUE(rig.harness.traced("利用不可"));
  EXPECT_EQ(NativeMax::calls, (std::vector<std::string>{"QMWMaxInitializeSdk false", "QMWMaxCreateBanner BN1 bottom_center",
                                                        "QMWMaxHideBanner BN1"}));
  rig.ads->showFooter();
  EXPECT_EQ(NativeMax::calls.back(), "QMWMaxShowBanner BN1");
}

TEST(AppLovinMax, FailedLoadsBackOffAndASuspensionPostponesTheRetry) {
  Rig rig(kAllIds);
  // Has to be set before the start, since the first loads are asked for, and their outcome fixed,
  // while the start is delivered.
  NativeMax::failLoads = true;
  rig.started();
  const auto loads = [] { return NativeMax::count("QMWMaxLoadInterstitialAd"); };
  rig.harness.advanceMs(1);
  ASSERT_EQ(loads(), 1);
  // Each failure arrives on the next pump (within a frame) and its retry waits the back-off.
  const std::vector<std::int64_t> delays = {2000, 4000, 8000, 16000, 16000};
  // The delays add up to 46000 ms, and each of the five failures may take up to 50 ms to arrive,
  // giving 46250 ms. That is enough for five retries, so six loads in all, and far too short for a
  // seventh, due no earlier than 62000 ms.
  rig.harness.advanceMs(2000 + 4000 + 8000 + 16000 + 16000 + 5 * 50);
  // A reference, not a copy: the loads made further down appear in it as well and are used for the
  // last gap.
  const auto& at = NativeMax::interstitialLoadTimes;
  ASSERT_EQ(at.size(), delays.size() + 1);
  for (std::size_t i = 0; i < delays.size(); ++i) {
    const std::int64_t gap = at[i + 1] - at[i];
    EXPECT_GE(gap, delays[i]) << "retry " << i + 1;
    EXPECT_LE(gap, delays[i] + 50) << "retry " << i + 1;
  }
  int expected = loads();
  EXPECT_TRUE(rig.harness.traced("インタースティシャルの読み込み再試行. (試行回数:5, 遅延:16000ミリ秒)"));

  // A retry that falls due while the app is suspended waits for the resume.
  rig.app.chudanFlg = 1;
  // Longer than the 16000 ms delay of the pending retry, so it falls due while the application
  // counts as suspended.
  rig.harness.advanceMs(16100);
  EXPECT_EQ(loads(), expected) << "the retry waits for the resume";
  rig.app.chudanFlg = 0;
  // Cleared before the resume, because onActivate asks for the load at once and the outcome is
  // fixed at that moment.
  NativeMax::failLoads = false;
  rig.ads->onActivate();
  EXPECT_EQ(loads(), ++expected);
  rig.harness.advanceMs(50);
  EXPECT_TRUE(rig.ads->isReadyInterstitial());

  // A load that fails while suspended starts no timer; the resume loads again, and since the
  // success the back-off starts from 2 s.
  NativeMax::failLoads = true;
  rig.playInterstitial();
  // The interstitial's close gives its result and asks for the next load within this call. That
  // load fails, but its status is still queued.
  NativeMax::status("didHide", "IS1");
  EXPECT_EQ(rig.results, std::vector<std::string>{"finished"});
  EXPECT_EQ(loads(), ++expected) << "a load follows the end of the video";
  // Set before any pump, so the failure just queued arrives during the suspension. The 30 s that
  // follow exceed the longest back-off, which shows that no retry was scheduled.
  rig.app.chudanFlg = 1;
  rig.harness.advanceMs(30000);
  EXPECT_EQ(loads(), expected);
  rig.app.chudanFlg = 0;
  rig.ads->onActivate();
  EXPECT_EQ(loads(), ++expected);
  // Enough for the 2000 ms delay plus a frame, and too short for the 4000 ms retry after it, so
  // exactly one more load is expected. Had the earlier failures still counted, the delay would be
  // 16000 ms and no load would come.
  rig.harness.advanceMs(2100);
  ASSERT_EQ(loads(), ++expected);
  const std::int64_t gap = at[at.size() - 1] - at[at.size() - 2];
  EXPECT_GE(gap, 2000);
  EXPECT_LE(gap, 2050);
}

TEST(AppLovinMax, TheResultOfAVideoFollowsTheRewardRules) {
  struct Step {
    // Times must not decrease within a case, because the clock is moved forward by the difference
    // to the previous step.
    std::int64_t atMs;  // after the play call
    const char* code;   // a status of the video, or "" to only look
    const char* id;
  };
  struct Case {
    const char* intent;
    bool rewarded;
    std::vector<Step> steps;
    const char* result;
    std::int64_t resultAtMs;
  };
  // A rewarded video gives its result 1000 ms after the close: "finished" if it was rewarded,
  // tapped or open for at least 15000 ms, otherwise "canceled". A close at 14999 thus gives
  // "canceled" at 15999. A reward at 3500 after a close at 3000 still counts, and the result stays
  // at 4000, so the wait is not restarted. Interstitials and failures to show answer at once, and
  // a failure 20 s in counts as finished.
  const std::vector<Case> cases = {
      {"closed 1 ms before the 15 s", true, {{14999, "didHide", "RV1"}}, "canceled", 15999},
      {"closed at 15 s", true, {{15000, "didHide", "RV1"}}, "finished", 16000},
      {"rewarded, then closed", true, {{3000, "didRewardUser", "RV1"}, {4000, "didHide", "RV1"}}, "finished", 5000},
      {"a tap on it, then a close", true, {{2000, "didClick", "RV1"}, {3000, "didHide", "RV1"}}, "finished", 4000},
      {"the reward 500 ms after the close still counts", true,
       {{3000, "didHide", "RV1"}, {3500, "didRewardUser", "RV1"}}, "finished", 4000},
      {"failed to show at once", true, {{0, "didFailToDisplay", "RV1"}}, "failed", 0},
      {"failed to show 20 s after its start", true, {{20000, "didFailToDisplay", "RV1"}}, "finished", 20000},
      {"an interstitial closes at once", false, {{3000, "didHide", "IS1"}}, "finished", 3000},
      {"a tapped interstitial is still finished", false, {{1000, "didClick", "IS1"}, {3000, "didHide", "IS1"}},
       "finished", 3000},
      {"an interstitial that fails to show", false, {{1000, "didFailToDisplay", "IS1"}}, "failed", 1000},
  };
  for (const Case& c : cases) {
    Rig rig(kAllIds);
    rig.started();
    rig.harness.advanceMs(1);
    ASSERT_TRUE(c.rewarded ? rig.ads->isReadyRewardedAd() : rig.ads->isReadyInterstitial()) << c.intent;
    c.rewarded ? rig.playRewarded() : rig.playInterstitial();
    EXPECT_TRUE(rig.ads->isPlayingInterstitial()) << c.intent;
    EXPECT_TRUE(MainShori::chudanSystemFlg) << c.intent << ": the app paused itself";
    // Taken after the play call, so all times of the case are relative to the start of the video.
    const std::int64_t t0 = rig.harness.nowMs();
    for (const Step& s : c.steps) {
      rig.harness.advanceMs(t0 + s.atMs - rig.harness.nowMs());
      NativeMax::status(s.code, s.id);
    }
    // Only for results that wait. With a close at 15000 and a result at 16000 the clock goes to
    // 15999, where nothing may have arrived, and then one millisecond further. Where the result
    // belongs to the last step it is already there, and this is skipped.
    if (c.resultAtMs > rig.harness.nowMs() - t0) {
      rig.harness.advanceMs(t0 + c.resultAtMs - 1 - rig.harness.nowMs());
      EXPECT_TRUE(rig.results.empty()) << c.intent << ": not 1 ms before";
      EXPECT_TRUE(rig.ads->isPlayingInterstitial()) << c.intent << ": still playing while the result waits";
      rig.harness.advanceMs(1);
    }
    EXPECT_EQ(rig.results, std::vector<std::string>{c.result}) << c.intent;
    EXPECT_FALSE(rig.ads->isPlayingInterstitial()) << c.intent;
    // Well past the 1000 ms wait after a close, so a second result would have shown by now.
    rig.harness.advanceMs(3000);
    EXPECT_EQ(rig.results.size(), 1u) << c.intent << ": once";
  }
}

TEST(AppLovinMax, NothingReadyFailsAtOnceWithoutAPause) {
  Rig rig(kAllIds);
  rig.playRewarded();
  EXPECT_EQ(rig.results, std::vector<std::string>{"failed"}) << "no SDK yet: before the call returns";
  EXPECT_FALSE(MainShori::chudanSystemFlg);
  rig.started();
  // The load asked for during the start has already set the flag; clearing it makes the native
  // side answer "not ready" when the video is to be played.
  NativeMax::loadedRV = false;  // shown elsewhere meanwhile
  rig.playRewarded();
  EXPECT_EQ(rig.results, (std::vector<std::string>{"failed", "failed"}));
  EXPECT_FALSE(MainShori::chudanSystemFlg);
}

// What the native side was asked of the banner and the rectangle since the last look.
std::vector<std::string> adViewCalls() {
  std::vector<std::string> out;
  for (const std::string& c : NativeMax::calls) {
    if (c.find("Banner") != std::string::npos || c.find("MRec") != std::string::npos) out.push_back(c);
  }
  // Drops the whole record, including the calls that were filtered out, so each look covers only
  // what came after the previous one. Tests also call this just to discard the start-up calls.
  NativeMax::calls.clear();
  return out;
}

// A target whose origin is its top-left corner, at (x, y) and w x h in design units.
std::shared_ptr<rt::Shape> target(double x, double y, double w, double h) {
  // The shape is drawn so that it has a size: the rectangle's scale and centre are worked out from
  // the target's extent. The caller owns it and has to keep it alive during the call it is passed
  // to.
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(0x808080);
  s->graphics().drawRect(0, 0, w, h);
  s->graphics().endFill();
  s->setX(x);
  s->setY(y);
  return s;
}

// Phone metrics under which the conversion to screen pixels is the identity.
void identityMetrics() {
  // These are static and are not put back, so a test that checks positions has to set all of them
  // itself.
  MainShori::screenScale = 1;
  MainShori::screenResolutionX = MainShori::STAGE_WIDTH = 640;
  MainShori::screenResolutionY = MainShori::STAGE_HEIGHT = 1120;
  MainShori::originalDisplayWidth = 640;
  MainShori::originalDisplayHeight = 1120;
}

TEST(AdManager, TheBannerAndTheOneRectangleMoveBetweenTheirPlaces) {
  Rig rig(kAllIds);
  identityMetrics();
  rig.started();
  rig.harness.advanceMs(1);
  adViewCalls();
  const auto inPage = target(170, 380, 300, 250);     // centre (320, 505), 300 wide
  const auto overlay = target(20, 310, 600, 500);     // centre (320, 560), 600 wide
  // The scale is the target's width over the 640 of the stage, 300 / 640 = 0.46875, and the place
  // is its centre, 170 + 150 = 320 and 380 + 125 = 505. For the overlay this gives 600 / 640 =
  // 0.9375 and (320, 560).
  const std::string atPage = "QMWMaxUpdateMRecPosition MR1 0.46875 320 505";
  const std::string atOverlay = "QMWMaxUpdateMRecPosition MR1 0.9375 320 560";
  const std::string show = "QMWMaxShowMRec MR1", hide = "QMWMaxHideMRec MR1";
  const std::string bannerOn = "QMWMaxShowBanner BN1", bannerOff = "QMWMaxHideBanner BN1";
  using Calls = std::vector<std::string>;
  struct Move {
    const char* intent;
    std::function<void()> op;
    Calls calls;
  };
  AdManager& ads = *rig.ads;
  // The moves share one coordinator and each starts from the state the previous one left, so they
  // cannot be reordered or run singly. There is one native rectangle for two requesters, and the
  // overlay's request wins while it stands. Hiding everything keeps the requests, which is why the
  // later calls can bring back the right place.
  const std::vector<Move> moves = {
      {"showFooter shows the banner", [&] { ads.showFooter(); }, {bannerOn}},
      {"showRectan lays it on its target", [&] { ads.showRectan(inPage.get()); }, {atPage, show}},
      {"the overlay's rectangle takes it", [&] { ads.showInterAdRectan(overlay.get()); }, {atOverlay, show}},
      {"hideAllAds hides both, flags kept", [&] { ads.hideAllAds(); }, {bannerOff, hide}},
      {"unHideAllAds under the overlay: only its rectangle", [&] { ads.unHideAllAds(); }, {atOverlay, show}},
      {"closeRectan under the overlay keeps it there", [&] { ads.closeRectan(); }, {atOverlay, show}},
      {"showRectan with no target: the last in-page place", [&] { ads.showRectan(); }, {atPage, show}},
      {"closeInterAdRectan with the in-page one asked for", [&] { ads.closeInterAdRectan(); }, {atPage, show}},
      {"unHideAllAds without the overlay: banner and in-page", [&] { ads.unHideAllAds(); }, {bannerOn, atPage, show}},
      {"closeFooter", [&] { ads.closeFooter(); }, {bannerOff}},
      {"closeRectan with nothing else asked for hides it", [&] { ads.closeRectan(); }, {hide}},
      {"closeInterAdRectan with nothing asked for hides it", [&] { ads.closeInterAdRectan(); }, {hide}},
  };
  for (const Move& m : moves) {
    m.op();
    EXPECT_EQ(adViewCalls(), m.calls) << m.intent;
  }
  EXPECT_FALSE(ads.isShownFooter());
  EXPECT_FALSE(ads.isShownRectan());
}

// A coordinator whose store-review answer the test sets.
class ReviewAds : public AdManager {
 public:
  // Read at each question, so a test can switch the mode after the adverts have loaded. While the
  // base class is being constructed its own isSinsaMode applies, not this override.
  bool sinsa = false;
  bool isSinsaMode() const override { return sinsa; }
};

TEST(AdManager, BothModesRefuseTheShowsAndLetTheClosesWork) {
  for (const char* mode : {"store review", "no adverts"}) {
    Rig rig(kAllIds);
    identityMetrics();
    ReviewAds ads;  // a second coordinator's controller asks the server once more
    // The first request came from the Rig's own coordinator, the second from this one. Only this
    // one receives an identifier, so the native calls recorded below are all its own.
    rig.answered(2);
    ads.setIDFA("IDFA-1");
    rig.harness.advanceMs(2);
    adViewCalls();
    // The mode is switched on only after the adverts have loaded, so that a refused show is due to
    // the mode and not to a missing advert.
    if (std::string(mode) == "store review") ads.sinsa = true;
    else rig.app.so->data->set("noad", 1);
    const auto placeholder = target(170, 380, 300, 250);
    ads.showFooter();
    ads.showRectan(placeholder.get());
    ads.showInterAdRectan(placeholder.get());
    ads.unHideAllAds();
    EXPECT_TRUE(adViewCalls().empty()) << mode << ": nothing shows";
    EXPECT_FALSE(ads.isReadyRectan()) << mode;
    // Closing must work even though nothing was shown in this mode; otherwise an advert already on
    // screen when a mode begins could not be taken away.
    ads.closeFooter();
    ads.closeRectan();
    EXPECT_EQ(adViewCalls(), (std::vector<std::string>{"QMWMaxHideBanner BN1", "QMWMaxHideMRec MR1"})) << mode;
  }
}

TEST(AdManager, ARectangleAskedForBeforeItsLoadShowsWhenItLoads) {
  Rig rig(kAllIds);
  identityMetrics();
  const auto placeholder = target(170, 380, 300, 250);
  // The request is remembered although nothing can be shown yet; the start makes the rectangle,
  // and the pump after it delivers the load that places and shows it.
  rig.ads->showRectan(placeholder.get());
  EXPECT_TRUE(rig.harness.traced("MRec 利用不可")) << "no SDK yet";
  rig.started();
  EXPECT_FALSE(rig.ads->isReadyRectan()) << "made, not loaded yet";
  rig.harness.advanceMs(1);
  EXPECT_TRUE(rig.ads->isReadyRectan());
  const auto calls = adViewCalls();
  // Guards the iterator arithmetic below, which needs at least two elements. Only the last two
  // calls are compared, as the start-up calls come before them.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ((std::vector<std::string>(calls.end() - 2, calls.end())),
            (std::vector<std::string>{"QMWMaxUpdateMRecPosition MR1 0.46875 320 505", "QMWMaxShowMRec MR1"}))
      << "the load converts the place asked for, not the corner";
}

TEST(AdManager, TheRectanglesPlaceIsConvertedToThePhonesPixels) {
  struct Case {
    const char* intent;
    Profile profile;
    double scale, resX, resY, originalW, originalH;
    std::string sent;
  };
  // The target is the same in both cases, centred at (320, 505) and 300 wide, so the scale is
  // 0.46875 in each. On iOS the height grows from 1120 to 1136, half the difference is 8, and (505
  // + 8) * 2 = 1026, while 320 * 2 = 640.
  const Case cases[] = {
      {"Android at 2.25: scaled, then moved by the given offsets", Profile::Android, 2.25, 1440, 2560, 640, 1120,
       "QMWMaxUpdateMRecPosition MR1 0.46875 320 436"},
      {"iOS at 2 on a taller screen: moved into the visible area, then scaled", Profile::Ios, 2, 1280, 2272, 640,
       1136, "QMWMaxUpdateMRecPosition MR1 0.46875 640 1026"},
  };
  for (const Case& c : cases) {
    const char* ids = c.profile == Profile::Ios ? "max_rec_ios=MR1" : "max_rec_and=MR1";
    Rig rig(ScriptedAnswer{.body = ids}, c.profile);
    MainShori::screenScale = c.scale;
    MainShori::screenResolutionX = c.resX;
    MainShori::screenResolutionY = c.resY;
    MainShori::STAGE_WIDTH = 640;
    MainShori::STAGE_HEIGHT = 1120;
    MainShori::originalDisplayWidth = c.originalW;
    MainShori::originalDisplayHeight = c.originalH;
    rig.started();
    rig.harness.advanceMs(1);
    adViewCalls();
    // The target is a temporary that ends with this statement, so its place has to be read during
    // the call.
    rig.ads->showRectan(target(170, 380, 300, 250).get());
    const auto calls = adViewCalls();
    ASSERT_FALSE(calls.empty()) << c.intent;
    // The position is sent before the show, so it is the first call.
    EXPECT_EQ(calls.front(), c.sent) << c.intent;
  }
}

// The desktop's simulator: its buttons end the videos, and the rectangle is placed in stage units.
TEST(AppLovinMax, OnTheDesktopTheSimulatorsButtonsEndTheVideo) {
  struct Case {
    const char* intent;
    std::int64_t watchMs;
    rt::Point button;
    const char* result;
    std::int64_t resultAfterMs;
  };
  // The 10000 and 16000 ms cases use the same button and lie on either side of the 15 s limit. The
  // buttons for the end and the interruption decide by themselves, whatever the time watched. All
  // results but the failure wait the same 1000 ms as on the phone.
  const Case cases[] = {
      {"watched to the end", 2000, {185, 635}, "finished", 1000},
      {"interrupted early", 2000, {455, 635}, "canceled", 1000},
      {"closed with x before 15 s", 10000, {595, 45}, "canceled", 1000},
      {"closed with x after 15 s", 16000, {595, 45}, "finished", 1000},
      {"failed to play", 2000, {320, 735}, "failed", 0},
  };
  for (const Case& c : cases) {
    Rig rig(kAllIds, Profile::Desktop);
    // No pump is needed here: the simulator exists and can play as soon as the identifier is
    // given.
    rig.ads->setIDFA("Dummy_IDFA");
    ASSERT_NE(rig.stub(), nullptr) << c.intent;
    rig.playRewarded();
    ASSERT_TRUE(rig.ads->isPlayingInterstitial()) << c.intent;
    rig.harness.advanceMs(c.watchMs);
    rig.harness.tap(c.button);
    if (c.resultAfterMs > 0) {
      EXPECT_TRUE(rig.results.empty()) << c.intent;
      rig.harness.advanceMs(c.resultAfterMs);
    }
    EXPECT_EQ(rig.results, std::vector<std::string>{c.result}) << c.intent;
    EXPECT_FALSE(rig.ads->isPlayingInterstitial()) << c.intent;
  }
}

// --- store-review mode (iOS) ---

const std::string kReview = "/api_v1/get_shinsei.php";

// The iOS profile, put back when the test is done.
struct IosProfile {
  // Being a base class, this takes effect before the members of IosApp are built and is undone
  // only after they are destroyed, so the application and the server live entirely under the iOS
  // profile.
  IosProfile() {
    rt::DeviceInfo::setProfile(Profile::Ios);
    Device::forget();
  }
  ~IosProfile() {
    rt::DeviceInfo::reset();
    Device::forget();
  }
};

// An application object under the iOS profile whose API host is the loopback server.
struct IosApp : IosProfile {
  IosApp() {
    app.so = std::make_shared<MemoryStore>();
    app.domain = "127.0.0.1:" + std::to_string(server.port());
  }
  rt::testkit::TestHttpsServer server;
  rt::testkit::TrustTestServer trust{server};
  rt::Harness harness;
  Main app;
};

TEST(StoreReview, OnIosTheAnswerDecidesTheModeOnce) {
  struct Case {
    const char* intent;
    ScriptedAnswer answer;
    bool on;
  };
  // The mode goes off only when the key is there and its value differs from our version. The
  // comparison is exact, so a trailing line break makes it another version. An answer without the
  // key, even an error page, turns the mode on.
  const Case cases[] = {
      {"this version is under review", {.body = "sinsei_v_no=1.0.0"}, true},
      {"the same with a line break", {.body = "sinsei_v_no=1.0.0\n"}, false},
      {"another version", {.body = "sinsei_v_no=1.0.1"}, false},
      {"no key", {.body = "ok"}, true},
      {"an empty text", {.body = ""}, true},
      {"a 500 page", ScriptedAnswer::html(500), true},
  };
  for (const Case& c : cases) {
    IosApp ios;
    rt::testkit::TestHttpsServer& server = ios.server;
    rt::Harness& harness = ios.harness;
    // The version and the script have to be set before the coordinator is made, since it asks on
    // its own once built.
    MainShori::vNo = "1.0.0";
    server.script(kReview, c.answer);
    AdManager ads;
    // Makes the object that interAd() is asked for below. The idle trigger is then switched on
    // explicitly, so that finding it off can be put down to the mode.
    ads.useInterAdMC();
    ads.setHouchiOn(true);
    EXPECT_FALSE(ads.isSinsaMode()) << c.intent << ": off until the answer";
    // The log line is written for either outcome, so it marks the answer as handled even when the
    // mode stays off and isSinsaMode() would show no change.
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return harness.traced("審査モードは "); })) << c.intent;
    EXPECT_EQ(ads.isSinsaMode(), c.on) << c.intent;
    EXPECT_EQ(ads.sinsaCheck(), !c.on) << c.intent;
    EXPECT_EQ(ads.interAd()->isEnabledHouchi(), !c.on) << c.intent << ": the idle trigger goes off with the mode";
    // Longer than two of the 30 s retry periods, so a repeated request would have been sent by
    // now.
    harness.advanceMs(61000);
    rt::testkit::settleFor(50);
    EXPECT_EQ(server.requestCount(kReview), 1u) << c.intent << ": one answer decides the run";
  }
}

TEST(StoreReview, WithoutAnAnswerItIsAskedEveryThirtySecondsAndStaysOff) {
  ScriptedAnswer dropped;
  dropped.closeWithoutAnswer = true;
  IosApp ios;
  rt::testkit::TestHttpsServer& server = ios.server;
  rt::Harness& harness = ios.harness;
  server.script(kReview, dropped);
  AdManager ads;
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount(kReview) == 1; }));
  // Lets the dropped connection be noticed, which starts the 30 s wait. The looks at 29900 and
  // 30100 ms then lie on either side of it.
  rt::testkit::settleFor(100);
  harness.advanceMs(29900);
  rt::testkit::settleFor(50);
  EXPECT_EQ(server.requestCount(kReview), 1u);
  harness.advanceMs(200);
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount(kReview) == 2; }));
  EXPECT_FALSE(ads.isSinsaMode());
  // A held request is counted by the server although it gets no answer, so the third one can be
  // awaited before its time-out is played through.
  server.script(kReview, {.body = "sinsei_v_no=x", .hold = true});
  harness.advanceMs(30100);
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount(kReview) == 3; }));
  harness.advanceMs(30000 + 30100);  // held past its time-out, then asked again
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount(kReview) == 4; }));
  EXPECT_FALSE(ads.isSinsaMode());
  server.release(kReview);
}

TEST(StoreReview, ElsewhereItIsOffAndNothingIsAsked) {
  for (Profile p : {Profile::Android, Profile::Desktop}) {
    Rig rig(kAllIds, p);
    EXPECT_FALSE(rig.ads->isSinsaMode());
    EXPECT_TRUE(rig.harness.traced("iOS ではないので審査モード OFF にします。"));
    rt::testkit::settleFor(100);
    // The Rig scripts an answer for this path under every profile, so zero means that nobody
    // asked.
    EXPECT_EQ(rig.server.requestCount(kReview), 0u);
  }
}

TEST(StoreReview, ABannerShownBeforeTheAnswerStaysAndLaterRequestsAreRefused) {
  IosApp ios;
  rt::testkit::TestHttpsServer& server = ios.server;
  // There is no Rig here, so the record is cleared and the extension registered by hand, and both
  // the registration and the pause flag are undone at the end.
  NativeMax::calls.clear();
  rt::ExtensionRegistry::add(std::string(MaxExtension::EXTENSION_ID),
                             [](std::string_view) { return std::make_unique<NativeMax>(); },
                             "<extension>\n  <id>jp.quillmoss.Max</id>\n  <versionNumber>6.1.0</versionNumber>\n</extension>");
  MainShori::vNo = "1.0.0";
  server.script("/api_v1/get_max.php", {.body = "max_ban_ios=BN1&max_rec_ios=MR1&max_re_ios=RV1"});
  // The delay lets the ad-unit ids arrive first, so that the banner can be shown while the mode is
  // still undecided.
  server.script(kReview, {.body = "sinsei_v_no=1.0.0", .delayMs = 1500});
  AdManager ads;
  ads.useInterAdMC();
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return ads.mediation()->completedApi(); }));
  ads.setIDFA("IDFA-1");
  ios.harness.advanceMs(2);
  ads.showFooter();
  EXPECT_EQ(NativeMax::calls.back(), "QMWMaxShowBanner BN1");
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return ads.isSinsaMode(); }));
  // Cleared once the mode is on, so anything recorded from here would be a show that was not
  // refused.
  NativeMax::calls.clear();
  EXPECT_TRUE(ads.isShownFooter()) << "the banner shown before stays";
  ads.showFooter();
  ads.showRectan();
  EXPECT_TRUE(NativeMax::calls.empty()) << "later requests are refused";
  EXPECT_FALSE(ads._start_interAdMC("SceneChange"));
  EXPECT_FALSE(ads.isReadyInterAdRectan());
  EXPECT_TRUE(ads.isReadyRewardedAd()) << "the rewarded video still plays";
  NativeMax::calls.clear();
  ads.closeAllAdsAndJisha();
  // Only the first call is checked: leaving the scene takes down the banner that the mode itself
  // had left on screen.
  EXPECT_EQ(NativeMax::calls.front(), "QMWMaxHideBanner BN1") << "until the scene is left";
  rt::ExtensionRegistry::remove(MaxExtension::EXTENSION_ID);
  MainShori::chudanSystemFlg = false;
}

}  // namespace
