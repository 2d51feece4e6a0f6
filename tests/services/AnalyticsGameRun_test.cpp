// The analytics queue inside the real game under a phone's profile: events through the lifecycle,
// the install ping's date in later requests, a suspension mid-request, and restarts on the same
// app storage, one of them after the process was killed with no suspension.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/SpineFixture.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/Runtime.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"
#include "runtime/launch/AppLifecycle.h"
#include "savedata/MyFileObject.h"
#include "services/MyAnalytics.h"
#include "services/MyDB.h"
#include "PhoneProfile.h"
#include "support/KilledChild.h"

namespace {

using rt::testkit::ScriptedAnswer;

const std::string kEvents(MyAnalytics::EVENT_PATH);
const std::string kPing = "/install/kumipa2_install.php";

// One run of the game on the folder, its API host on the loopback server.
struct GameRun {
  explicit GameRun(const rt::testkit::TestHttpsServer& server) : lifecycle(harness.stage()) {
    MyFileObject::test_NewRun();
    rt::LaunchOptions options;
    options.apiHost = "127.0.0.1:" + std::to_string(server.port());
    rt::LaunchOptions::setCurrent(options);
    app = harness.start<Main>();
  }
  MyAnalytics& analytics() { return *app->mainShori->analytics; }
  // One frame, then the network's answers with the clock standing still.
  void frame() {
    harness.step();
    rt::testkit::settleFor(20);
  }
  bool drain(int maxFrames = 60) {
    for (int i = 0; i < maxFrames; ++i) {
      if (analytics().waitingTokens().empty() && !analytics().sendingEvent()) return true;
      harness.step();
      rt::testkit::settleUntil([&] { return !analytics().sendingEvent(); }, 3000);
    }
    return false;
  }

  rt::Harness harness;
  rt::AppLifecycle lifecycle;
  std::shared_ptr<Main> app;
};

std::string query(const std::string& line) {
  const std::size_t q = line.find('?');
  return line.substr(q + 1, line.rfind(' ') - q - 1);
}

TEST(AnalyticsGameRun, EventsLeaveOneAtATimeRepeatAfterAFailureAndSurviveASuspension) {
  PhoneProfile android(rt::DeviceInfo::Profile::Android);
  spine::AppFolder folder;
  rt::testkit::TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  server.script(kPing, {.body = "ok", .hold = true});
  ScriptedAnswer cutOff{.body = std::string(200, 'z')};
  cutOff.cutOff = true;
  server.scriptSequence(kEvents, {cutOff, ScriptedAnswer{.body = "OK"}});
  {
    GameRun run(server);
    const std::string today = MyDB::dateLabel(rt::wallTime());  // the virtual clock's day
    ASSERT_TRUE(run.analytics().production());
    run.analytics().sendEvent("RV-Hint");
    run.analytics().sendEvent("IS-SceneChange");
    run.frame();
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount(kEvents) == 1; }));
    const std::regex first("app_id=126&os=2&v_no=1\\.0\\.0&event_user_kubun=1&prefix=RV-Hint&rnd=([0-9]{1,3})");
    EXPECT_TRUE(std::regex_match(query(server.requestLines(kEvents)[0]), first)) << server.requestLines(kEvents)[0];
    ASSERT_TRUE(rt::testkit::settleUntil(
        [&] { return run.harness.traceLog().contains("[MyAnalytics_API] <ERROR> error() @ IOError: "); }));

    // The install ping succeeds meanwhile: requests made from now on carry its date.
    server.release(kPing);
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return run.app->myDB->install_chu == 0; }));
    ASSERT_EQ(run.app->so->data->get("install").toInt(), 1);

    run.harness.advanceMs(29900);
    rt::testkit::settleFor(20);
    EXPECT_EQ(server.requestCount(kEvents), 1u);
    // Up to the repeat, a millisecond at a time, so that no frame runs while it is answered.
    for (int ms = 0; ms < 200 && !run.harness.traceLog().contains("[MyAnalytics_API] retryHandler() @ Retrying... (1)"); ++ms) run.harness.advanceMs(1);
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount(kEvents) >= 2; }));
    const auto withoutRnd = [](const std::string& line) { return line.substr(0, line.find("&rnd=")); };
    EXPECT_EQ(withoutRnd(server.requestLines(kEvents)[1]), withoutRnd(server.requestLines(kEvents)[0])) << "the same address, repeated";
    // The next event leaves on a later frame.
    for (int i = 0; i < 50 && server.requestCount(kEvents) < 3; ++i) run.frame();
    ASSERT_EQ(server.requestCount(kEvents), 3u);
    const std::regex second("app_id=126&os=2&v_no=1\\.0\\.0&event_user_kubun=1&install_date=" + today +
                            "&prefix=IS-SceneChange&rnd=[0-9]{1,3}");
    EXPECT_TRUE(std::regex_match(query(server.requestLines(kEvents)[2]), second)) << server.requestLines(kEvents)[2];
    ASSERT_TRUE(run.drain());

    // A suspension while a request is at the server: the event is stored before the app sleeps.
    server.script(kEvents, {.body = "OK", .hold = true});
    run.analytics().sendEvent("RV-Hint");
    run.frame();
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount(kEvents) == 4; }));
    run.lifecycle.focusLost();
    EXPECT_EQ(run.analytics().waitingTokens(), std::vector<std::string>{"RV-Hint"});
    EXPECT_FALSE(run.analytics().sendingEvent());
    run.lifecycle.close();
  }
  server.release(kEvents);
  rt::testkit::settleFor(100);

  // The next start sends what was not delivered, and only that.
  server.script(kEvents, {.body = "OK"});
  GameRun again(server);
  EXPECT_EQ(again.analytics().waitingTokens(), std::vector<std::string>{"RV-Hint"});
  ASSERT_TRUE(again.drain());
  ASSERT_EQ(server.requestCount(kEvents), 5u);
  EXPECT_NE(server.requestLines(kEvents)[4].find("&prefix=RV-Hint&"), std::string::npos);
}

TEST(AnalyticsGameRun, AKilledRunLosesNoQueuedEventAndResendsNoDeliveredOne) {
  PhoneProfile android(rt::DeviceInfo::Profile::Android);
  spine::AppFolder folder;
  // The child delivers one event, queues another and dies at once: no suspension, no exit. It has
  // a server of its own: a process forked while the server's threads run could inherit one of
  // their locks.
  const kptest::KilledChild child = kptest::runThenKill([] {
    auto server = std::make_unique<rt::testkit::TestHttpsServer>();
    rt::testkit::TrustTestServer trust(*server);
    server->script(kPing, {.body = "ok"});
    server->script(kEvents, {.body = "OK"});
    auto run = std::make_unique<GameRun>(*server);
    run->analytics().sendEvent("IS-SceneChange");
    const bool drained = run->drain();
    run->analytics().sendEvent("RV-Hint");
    return (drained ? "drained " : "stuck ") + std::to_string(server->requestCount(kEvents));
  });
  ASSERT_TRUE(child.bySigkill);
  ASSERT_EQ(child.report, "drained 1");

  rt::testkit::TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  server.script(kPing, {.body = "ok"});
  server.script(kEvents, {.body = "OK"});
  GameRun next(server);
  EXPECT_EQ(next.analytics().waitingTokens(), std::vector<std::string>{"RV-Hint"});
  ASSERT_TRUE(next.drain());
  const auto lines = server.requestLines(kEvents);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("&prefix=RV-Hint&"), std::string::npos);
}

}  // namespace
