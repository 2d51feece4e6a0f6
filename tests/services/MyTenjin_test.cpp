// Install attribution under the phone profiles, with a recording stand-in for the extension and
// the switch request against the loopback server: the set-up calls in order, the switch's
// answers, one connection per run in either order, and the iOS conversion values by the hour.
#include "services/MyTenjin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/SpineFixture.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/ExtensionError.h"
#include "runtime/platform/ExtensionRegistry.h"
#include "runtime/platform/HttpClient.h"
#include "runtime/platform/HttpSettings.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"
#include "BadAnswers.h"

namespace {

using rt::testkit::ScriptedAnswer;

// 32 characters, ten digits and 22 letters, which MyTenjin accepts; the last test shows it
// refusing a short key.
const std::string kKey = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
const std::string kSwitch(MyTenjin::SWITCH_PATH);

struct AttributionStandIn : rt::ExtensionStandIn {
  static inline std::vector<std::string> calls;
  rt::Value call(std::string_view name, std::span<const rt::Value> args, rt::ExtensionContext&) override {
    // Cuts the nine-character prefix without checking it, and a name shorter than that would make
    // substr throw. "QMWTenjinConnect" without arguments becomes "Connect", and
    // "QMWTenjinUpdateConversionValue" with 1 becomes "UpdateConversionValue(1)". Arguments after
    // the first are not recorded.
    calls.push_back(std::string(name).substr(std::string("QMWTenjin").size()) +
                    (args.empty() ? "" : "(" + args[0].toText() + ")"));
    return {};
  }
};

class MyTenjinTest : public ::testing::Test {
 protected:
  MyTenjinTest() {
    AttributionStandIn::calls.clear();
    rt::ExtensionRegistry::add(std::string(MyTenjin::EXTENSION_ID),
                               [](std::string_view) { return std::make_unique<AttributionStandIn>(); },
                               "<extension><versionNumber>1.0.0</versionNumber></extension>");
    // The members are built before this body runs, so the server already has its port. Host and
    // key must both be in place before launch() creates the service.
    rig.main->domain = "127.0.0.1:" + std::to_string(server.port());
    rig.main->tenjin_api_key = kKey;
  }
  ~MyTenjinTest() override {
    rt::ExtensionRegistry::remove(MyTenjin::EXTENSION_ID);
    rt::DeviceInfo::reset();
    Device::forget();
  }
  // Device keeps the answers it has worked out, so they must be dropped after each change of
  // profile; otherwise the next launch could still see the earlier platform.
  void onPlatform(rt::DeviceInfo::Profile profile) {
    rt::DeviceInfo::setProfile(profile);
    Device::forget();
  }
  // One launch as the start-up makes it: the service, then its ad-network registration.
  std::unique_ptr<MyTenjin> launch() {
    auto tenjin = std::make_unique<MyTenjin>();
    tenjin->registerAppForAdNetworkAttribution();
    return tenjin;
  }
  // Moves the harness clock first, so that due timers fire, then settles so that a request started
  // by one of them can reach the loopback server.
  void advance(std::int64_t ms) {
    rig.harness.advanceMs(ms);
    rt::testkit::settleFor(20);
  }
  // Both waits are needed, in this order. The client is also idle before the request has gone out,
  // and the server counts a request before the client has dealt with its answer.
  bool answered(std::size_t requests) {
    return rt::testkit::settleUntil([&] { return server.requestCount(kSwitch) >= requests; }) &&
           rt::testkit::settleUntil([&] { return rt::HttpClient::get().activeTransfers() == 0; });
  }
  std::size_t lines(const std::string& fragment) const { return rig.harness.traceLog().count(fragment); }
  // Takes a difference and not a point in time: going from hour 23 to hour 24 needs a shift of 1.
  void shiftHours(double hours) { rt::Runtime::get().virtualClock()->shiftWall(hours * 3'600'000); }

  spine::ControllerRig rig;
  rt::testkit::TestHttpsServer server;
  // Refers to the server, so it has to be declared after it and is destroyed before it.
  rt::testkit::TrustTestServer trust{server};
};

TEST_F(MyTenjinTest, IosSetsUpRegistersAndConnectsOnceInEitherOrder) {
  for (bool identifierFirst : {true, false}) {
    SCOPED_TRACE(identifierFirst ? "identifier first" : "answer first");
    onPlatform(rt::DeviceInfo::Profile::Ios);
    AttributionStandIn::calls.clear();
    // Without these two keys each pass counts as a first launch, so both expect the registration
    // and conversion value 1.
    rig.main->so->data->remove("tenjinFirstTime");
    rig.main->so->data->remove("conversionValue");
    // The answer is held back until release(), which makes the order certain: in the first pass
    // the identifier is set while the request is still open.
    server.script(kSwitch, {.body = "1", .hold = true});
    auto tenjin = launch();
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount(kSwitch) >= 1; }));
    const std::string line = server.requests().back().requestLine;
    // rfind from position 0 tests for a prefix, which leaves the value of rnd out of the
    // comparison.
    EXPECT_EQ(line.rfind("GET " + kSwitch + "?app_id=126&os=ios&rnd=", 0), 0u) << line;
    if (identifierFirst) tenjin->setIDFA("some-idfa");
    server.release(kSwitch);
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return tenjin->enabled(); }));
    if (!identifierFirst) tenjin->setIDFA("some-idfa");
    // By now the service is connected. A further identifier and a direct connect() must not add a
    // second "Connect" to the calls below.
    tenjin->setIDFA("again");
    tenjin->connect();
    EXPECT_EQ(AttributionStandIn::calls,
              (std::vector<std::string>{"Initialize(" + kKey + ")", "SetAppStoreType(googleplay)",
                                        "RegisterAppForAdNetworkAttribution", "UpdateConversionValue(1)", "Connect"}));
    EXPECT_TRUE(tenjin->connected());
    advance(60000);
    // The server's list of requests is not cleared between the passes, hence one request after the
    // first and two after the second.
    EXPECT_EQ(server.requests().size(), identifierFirst ? 1u : 2u) << "no request after the switch is on";
  }
  // Each order skips once. When the answer comes first the identifier is missing, and when the
  // identifier comes first the set-up is not complete. With one connection per pass that gives 1,
  // 1 and 2.
  EXPECT_EQ(lines("[MyTenjin] connect() @ IDFA を取得できていないのでスキップ。"), 1u);
  EXPECT_EQ(lines("[MyTenjin] connect() @ セットアップが完了していないのでスキップ。"), 1u);
  EXPECT_EQ(lines("[MyTenjin] connect() @ Tenjin 接続。"), 2u);
  // The key goes to the native call but must not appear in any line of the trace.
  for (const auto& l : rig.harness.traceLog().lines()) EXPECT_EQ(l.find(kKey), std::string::npos) << l;
}

TEST_F(MyTenjinTest, TheSwitchAnswers) {
  onPlatform(rt::DeviceInfo::Profile::Android);
  struct Row {
    std::string what;
    ScriptedAnswer answer;
    bool on;
    std::string line;
  };
  // Only a body of exactly "0" or an empty one keeps the service off. "0" with a line break is a
  // different text and turns it on, and so does an HTML page sent with status 200.
  const std::vector<Row> rows = {
      {"1", {.body = "1"}, true, "connect() @ Tenjin 接続。"},
      {"0", {.body = "0"}, false, "[MyTenjin] apiSuccessHandler() @ サーバー側で機能が無効化されています。"},
      {"empty", {.body = ""}, false, "[MyTenjin] <WARNING> apiSuccessHandler() @ 取得データが空のため終了。"},
      {"0 and a line break", {.body = "0\n"}, true, "connect() @ Tenjin 接続。"},
      {"200 with an HTML page", ScriptedAnswer::html(200, "Parked"), true, "connect() @ Tenjin 接続。"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    AttributionStandIn::calls.clear();
    // Requests and trace lines pile up over the rows, so each row measures against its own
    // starting counts.
    const std::size_t before = server.requests().size();
    const std::size_t seen = lines(row.line);
    server.script(kSwitch, row.answer);
    auto tenjin = launch();
    // An empty identifier still counts as received: the rows that are switched on connect with it.
    tenjin->setIDFA("");
    ASSERT_TRUE(answered(before + 1));
    EXPECT_EQ(tenjin->enabled(), row.on);
    EXPECT_EQ(tenjin->connected(), row.on);
    EXPECT_EQ(lines(row.line), seen + 1);
    // On Android the ad-network registration makes no native call, so with the switch off the
    // store type remains the last one.
    EXPECT_EQ(AttributionStandIn::calls.back(), row.on ? "Connect" : "SetAppStoreType(googleplay)");
    // Three times the ten-second retry delay, so a wrongly planned retry would show up.
    advance(30000);
    EXPECT_EQ(server.requests().size(), before + 1) << "an answer is never asked again";
  }
}

TEST_F(MyTenjinTest, ABadAnswerIsAskedAgainTenSecondsLater) {
  onPlatform(rt::DeviceInfo::Profile::Android);
  // A process-wide setting, lowered to 16,384 bytes for this test; the last line puts back the
  // default taken from a fresh HttpSettings.
  rt::HttpSettings::get().maxAnswerBytes = 16 * 1024;
  for (const auto& row : badanswers::rows()) {
    // Rows with a 2xx status are left out because the switch takes such a page as an answer, as
    // TheSwitchAnswers shows, and does not ask again.
    if (row.is2xx) continue;
    SCOPED_TRACE(row.what);
    AttributionStandIn::calls.clear();
    server.scriptSequence(kSwitch, {row.answer, ScriptedAnswer{.body = "1"}});
    const std::size_t before = server.requestCount(kSwitch);
    auto tenjin = launch();
    tenjin->setIDFA("");
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount(kSwitch) == before + 1; }));
    // A held answer never arrives by itself, so the transfer ends only when the clock reaches the
    // time-out.
    if (row.answer.hold) advance(10000);  // the request's time-out
    // The retry delay runs from the failure, so the transfer has to be over before the time is
    // measured.
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return rt::HttpClient::get().activeTransfers() == 0; }));
    EXPECT_FALSE(tenjin->enabled());
    // 9,900 ms and then 100 ms make up the full 10,000 ms: still one request after the first part,
    // a second one after the rest.
    advance(9900);
    EXPECT_EQ(server.requestCount(kSwitch), before + 1) << "not before the retry delay";
    advance(100);
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return tenjin->connected(); }));
    EXPECT_EQ(server.requestCount(kSwitch), before + 2);
    // Lets go of an answer still held for the first request, after the retry has connected. The
    // full list below shows that it causes no second "Connect" and that the retry does not repeat
    // the set-up.
    server.release(kSwitch);
    rt::testkit::settleFor(100);
    EXPECT_EQ(AttributionStandIn::calls,
              (std::vector<std::string>{"Initialize(" + kKey + ")", "SetAppStoreType(googleplay)", "Connect"}));
  }
  rt::HttpSettings::get().maxAnswerBytes = rt::HttpSettings{}.maxAnswerBytes;
}

TEST_F(MyTenjinTest, IosCountsTheLaunchesOfTheFirstTwentyFourHours) {
  onPlatform(rt::DeviceInfo::Profile::Ios);
  // With the switch off no "Connect" is added, so the lists hold set-up calls only.
  server.script(kSwitch, {.body = "0"});
  struct Launch {
    double hoursSinceFirst;
    std::vector<std::string> calls;
  };
  const std::vector<Launch> launches = {
      {0, {"RegisterAppForAdNetworkAttribution", "UpdateConversionValue(1)"}},
      {23, {"UpdateConversionValue(2)"}},
      {24, {"UpdateConversionValue(3)"}},  // exactly 24 hours is still inside
      {25, {}},
      {24 * 9, {}},
  };
  double at = 0;
  double first = 0;
  for (const auto& l : launches) {
    SCOPED_TRACE(l.hoursSinceFirst);
    // The table counts from the first launch while the clock moves by steps, so the shifts are 0,
    // 23, 1, 1 and 191 hours.
    shiftHours(l.hoursSinceFirst - at);
    at = l.hoursSinceFirst;
    AttributionStandIn::calls.clear();
    auto tenjin = launch();
    // Read straight after the launch without moving the clock, so it can be compared exactly with
    // the stored time below.
    if (l.hoursSinceFirst == 0) first = rt::wallTime();
    // Skips "Initialize" and "SetAppStoreType", which each launch makes first. There must be at
    // least two calls, or the range would be invalid.
    std::vector<std::string> native(AttributionStandIn::calls.begin() + 2, AttributionStandIn::calls.end());
    EXPECT_EQ(native, l.calls);
  }
  // Later launches leave the first time alone, and the value stays at 3 because the launches at 25
  // and 216 hours no longer count.
  EXPECT_EQ(rig.main->so->data->get("tenjinFirstTime").toNumber(), first);
  EXPECT_EQ(rig.main->so->data->get("conversionValue").toInt(), 3);
  EXPECT_EQ(lines("[MyTenjin] RegisterAppForAdNetworkAttribution."), 1u);
  EXPECT_EQ(lines("[MyTenjin] UpdateConversionValue. tenjinFirstTime:"), 3u);
}

// A stand-in whose calls fail from a named function on.
struct FailingStandIn : rt::ExtensionStandIn {
  static inline std::string failing;
  rt::Value call(std::string_view name, std::span<const rt::Value>, rt::ExtensionContext&) override {
    // Only the call with exactly this name fails, and the others succeed. The name is compared in
    // full, with the prefix that AttributionStandIn cuts off.
    if (name == failing) throw rt::ExtensionError("native call failed");
    return {};
  }
};

TEST_F(MyTenjinTest, AFailedRegistrationStepKeepsTheKeysAsTheyWere) {
  onPlatform(rt::DeviceInfo::Profile::Ios);
  server.script(kSwitch, {.body = "0"});
  rt::ExtensionRegistry::add(std::string(MyTenjin::EXTENSION_ID),
                             [](std::string_view) { return std::make_unique<FailingStandIn>(); }, "<extension/>");
  FailingStandIn::failing = "QMWTenjinRegisterAppForAdNetworkAttribution";
  launch();
  // Each key is written only after its native call has succeeded. Here the registration fails, so
  // neither key exists and the next launch registers again.
  EXPECT_FALSE(rig.main->so->data->has("tenjinFirstTime"));
  EXPECT_FALSE(rig.main->so->data->has("conversionValue"));
  FailingStandIn::failing = "QMWTenjinUpdateConversionValue";
  launch();
  // This time the registration succeeds and stores the first time, but the update after it fails,
  // so no conversion value is kept.
  EXPECT_TRUE(rig.main->so->data->has("tenjinFirstTime"));
  EXPECT_FALSE(rig.main->so->data->has("conversionValue"));
  EXPECT_EQ(lines("[MyTenjin] <ERROR> setUp() @ セットアップ処理でエラーが発生しました。"), 2u);
  EXPECT_EQ(lines("[TenjinExtension] <ERROR> getExtensionVersion() @ ExtensionError: "), 2u);
}

TEST_F(MyTenjinTest, TheDesktopOrAMissingKeyMakesNoRequestAndNoNativeCall) {
  struct Case {
    std::string what;
    rt::DeviceInfo::Profile profile;
    std::string key;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"desktop", rt::DeviceInfo::Profile::Desktop, kKey, "[MyTenjin] この端末はサポートされていません。"},
      {"no key", rt::DeviceInfo::Profile::Ios, "", "[MyTenjin] <WARNING> MyTenjin() @ attribution-key が設定されていないため動作しません。"},
      {"bad key", rt::DeviceInfo::Profile::Android, "short", "[MyTenjin] <WARNING> MyTenjin() @ attribution-key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    onPlatform(c.profile);
    rig.main->tenjin_api_key = c.key;
    // The server would switch the service on if asked, so an empty request list means that nothing
    // was asked.
    server.script(kSwitch, {.body = "1"});
    // The shorter text of the bad key row also matches the line logged for the missing key, so the
    // count already stands at 1 when the third case starts.
    const std::size_t seen = lines(c.line);
    auto tenjin = launch();
    tenjin->setIDFA("x");
    advance(30000);
    EXPECT_EQ(lines(c.line), seen + 1);
    // Neither list is cleared between the cases, so one stray call or request would fail the later
    // cases too.
    EXPECT_TRUE(AttributionStandIn::calls.empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(rig.main->so->data->has("tenjinFirstTime"));
  }
}

}  // namespace
