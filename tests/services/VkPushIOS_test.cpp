// The iOS push registration: the push environment read from descriptor texts, the subscription
// at most once a minute, and the token's one registration request at the loopback push host,
// whatever that server answers.
#include "services/VkPushIOS.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Main.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/HttpClient.h"
#include "runtime/platform/HttpSettings.h"
#include "runtime/platform/RemoteNotifier.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"
#include "BadAnswers.h"

namespace {

const std::string kRegist(VkPushIOS::REGIST_PATH);

// The entries land inside a CDATA section, so comment marks in them are plain characters to an XML
// parser and have to be recognised in the text itself.
std::string descriptor(const std::string& entries) {
  return "<?xml version=\"1.0\"?>\n<application>\n  <iPhone>\n    <Entitlements><![CDATA[\n"
         "      <key>aps-environment</key>\n      " +
         entries + "\n    ]]></Entitlements>\n  </iPhone>\n</application>\n";
}

TEST(VkPushIOS, TheEnvironmentIsReadFromTheDescriptorsText) {
  struct Case {
    std::string what, text;
    std::optional<std::string> environment;
  };
  // In the first case production wins although development stands before it. The bytes E3 80 80
  // are the UTF-8 form of U+3000; that literal is split before "development" because a hex escape
  // would otherwise swallow the letters d and e.
  const std::vector<Case> cases = {
      {"both entries", descriptor("<string>development</string>\n<string>production</string>"), "production"},
      {"production only", descriptor("<string>production</string>"), "production"},
      {"production commented out", descriptor("<!--<string>production</string>-->\n<string>development</string>"),
       "development"},
      {"development commented out", descriptor("<!-- <string>development</string> -->\n<string>production</string>"),
       "production"},
      {"both commented out",
       descriptor("<!--<string>development</string>-->\n<!--<string>production</string>-->"), std::nullopt},
      {"neither", descriptor(""), std::nullopt},
      {"blanks inside an entry", descriptor("<string> pro duc\ttion </string>"), "production"},
      {"ideographic spaces inside an entry", descriptor("<string>\xE3\x80\x80" "development\xE3\x80\x80</string>"),
       "development"},
      {"an entry at the very start counts for nothing", "<string>production</string>", std::nullopt},
      {"an empty text", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(VkPushIOS::pushEnvironment(c.text), c.environment) << c.what;
}

// The system's side: the styles it takes, and a token for each subscription.
struct Notifications : rt::RemoteNotifierStandIn {
  std::vector<std::string> styles = {"alert", "badge", "sound"};
  // Holds characters that a query string can't carry as they are, so the request line shows
  // whether the token was encoded.
  std::string token = "ab+/= 12";
  int subscriptions = 0;
  std::vector<std::string> supportedNotificationStyles() const override { return styles; }
  void subscribe(rt::RemoteNotifier& notifier, const rt::RemoteNotifierSubscribeOptions& options) override {
    ++subscriptions;
    EXPECT_EQ(options.notificationStyles, styles) << "the default options take every style";
    notifier.queueNotice(rt::events::REMOTE_TOKEN, token);
  }
};

struct PushRig {
  PushRig() {
    rt::Runtime::reset(true);
    rt::RemoteNotifier::registerStandIn(notifications);
  }
  ~PushRig() {
    rt::RemoteNotifier::clearStandIn();
    // The settings are shared by the whole process, so a lowered limit would leak into later
    // tests. This also runs when an ASSERT leaves a test early.
    rt::HttpSettings::get().maxAnswerBytes = rt::HttpSettings{}.maxAnswerBytes;
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
  std::unique_ptr<VkPushIOS> make(const std::string& entries, std::string domain) {
    return std::make_unique<VkPushIOS>(app.push_app_id, app.push_client_id, std::move(domain), descriptor(entries));
  }
  void advance(std::int64_t ms) {
    rt::Runtime::get().loop().advanceBy(ms);
    rt::testkit::settleFor(30);
  }

  Main app;  // configuration only: the push application and client ids
  rt::testkit::TestHttpsServer server;
  // Refers to server, so it must be declared after it; it is then also destroyed first.
  rt::testkit::TrustTestServer trust{server};
  rt::TraceCapture trace;
  std::shared_ptr<Notifications> notifications = std::make_shared<Notifications>();
};

TEST(VkPushIOS, TheTokenIsRegisteredOnceWithItsKeysEncoded) {
  PushRig rig;
  rig.server.script(kRegist, {.body = "OK"});
  auto push = rig.make("<string>development</string>", rig.host());
  push->_regist();
  EXPECT_EQ(rig.notifications->subscriptions, 1);
  // An ASSERT, because the next check indexes the first request, which must exist.
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return rig.server.requestCount(kRegist) == 1; }));
  // The token ab+/= 12 becomes ab%2B%2F%3D%2012: plus, slash, equals sign and blank are each
  // escaped, the blank as %20 and not as a plus.
  EXPECT_EQ(rig.server.requests()[0].requestLine,
            "GET /APN/regist.php?registration_id=ab%2B%2F%3D%2012&app_id=qm-kumipa2&client_id=1&apn_div=development HTTP/1.1");

  // Within a minute a second call asks nothing; after it, the system is asked again.
  rig.advance(59'000);
  push->_regist();
  EXPECT_EQ(rig.notifications->subscriptions, 1);
  // 59,000 and 1,000 ms add up to 60,000, so the next call comes after a full minute.
  rig.advance(1'000);
  push->_regist();
  EXPECT_EQ(rig.notifications->subscriptions, 2);
}

TEST(VkPushIOS, NoEnvironmentOrNoStylesMeansNoSubscription) {
  PushRig rig;
  auto none = rig.make("", rig.host());
  EXPECT_FALSE(none->apn_div);
  none->_regist();
  // Cleared only after the first object's call, so that each object lacks just one thing: the
  // first its environment, the second its styles.
  rig.notifications->styles.clear();
  auto noStyles = rig.make("<string>production</string>", rig.host());
  noStyles->_regist();
  // Gives a request sent by mistake time to arrive before the server is found empty.
  rt::testkit::settleFor(100);
  EXPECT_EQ(rig.notifications->subscriptions, 0);
  EXPECT_TRUE(rig.server.requests().empty());
}

TEST(VkPushIOS, WithoutAPushHostNothingIsSent) {
  PushRig rig;
  auto push = rig.make("<string>production</string>", "");
  push->_regist();
  rt::testkit::settleFor(100);
  // The missing host doesn't stop the subscription; it matters only once the token arrives, where
  // the warning is traced.
  EXPECT_EQ(rig.notifications->subscriptions, 1);
  EXPECT_EQ(rig.trace.count("[VkPushIOS] <WARNING> tokenHandler() @ プッシュ登録サーバーが設定されていないため送信しません。"), 1u);
  EXPECT_TRUE(rig.server.requests().empty());
}

TEST(VkPushIOS, WhateverTheServerAnswersNothingIsRepeated) {
  for (const auto& row : badanswers::rows()) {
    SCOPED_TRACE(row.what);
    // A new rig for each row starts the request and subscription counts at zero.
    PushRig rig;
    rt::HttpSettings::get().maxAnswerBytes = 16 * 1024;
    rig.server.script(kRegist, row.answer);
    auto push = rig.make("<string>production</string>", rig.host());
    push->_regist();
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return rig.server.requestCount(kRegist) == 1; }));
    rt::testkit::settleFor(150);
    // Ten minutes, ten times the subscription interval, so a retry or a renewed subscription on a
    // timer would show in the counts.
    rig.advance(10 * 60'000);
    EXPECT_EQ(rig.server.requestCount(kRegist), 1u);
    EXPECT_EQ(rig.notifications->subscriptions, 1);
    if (row.answer.hold) {
      EXPECT_EQ(rt::HttpClient::get().activeTransfers(), 1u) << "no time-out: the request stays open";
      // The client is shared too, so the held request is let go and awaited here, before the rig
      // and its server are destroyed.
      rig.server.release(kRegist);
      rt::testkit::settleUntil([&] { return rt::HttpClient::get().activeTransfers() == 0; });
    }
  }
}

}  // namespace
