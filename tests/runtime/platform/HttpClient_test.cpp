#include "runtime/platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/HttpSettings.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"

namespace rt {
namespace {

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { Runtime::reset(false); }
  void TearDown() override { Runtime::reset(false); }

  // Starts two transfers that the server holds, then lets both answers arrive before the client
  // looks again, so that both finish in one poll.
  void startTwoThatFinishTogether(const std::function<void(int, HttpOutcome)>& done) {
    server.script("/a", {.body = "a", .hold = true});
    server.script("/b", {.body = "b", .hold = true});
    auto& http = HttpClient::get();
    ids[0] = http.start(UrlRequest(server.url("/a")), [done](HttpOutcome o) { done(0, std::move(o)); });
    ids[1] = http.start(UrlRequest(server.url("/b")), [done](HttpOutcome o) { done(1, std::move(o)); });
    ASSERT_TRUE(testkit::pumpUntil([&] { return server.requestCount("/a") == 1 && server.requestCount("/b") == 1; }));
    server.release("/a");
    server.release("/b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  testkit::TestHttpsServer server;
  testkit::TrustTestServer trust{server};
  TransferId ids[2] = {0, 0};
};

TEST_F(HttpClientTest, ATransferCancelledByAnotherOnesCallbackNeverCallsBack) {
  std::vector<int> called;
  startTwoThatFinishTogether([&](int which, HttpOutcome) {
    called.push_back(which);
    HttpClient::get().cancel(ids[1 - which]);  // the other one is no longer wanted
  });
  ASSERT_TRUE(testkit::pumpUntil([&] { return !called.empty(); }));
  testkit::pumpFor(300);
  EXPECT_EQ(called.size(), 1u);
  EXPECT_EQ(HttpClient::get().activeTransfers(), 0u);
}


// A callback that throws something that is no std::exception is logged like any other; the
// transfers that finished with it still call back.
TEST_F(HttpClientTest, AThrowingCallbackDoesNotSwallowTheOthersOfItsPoll) {
  std::vector<int> called;
  startTwoThatFinishTogether([&](int which, HttpOutcome) {
    called.push_back(which);
    throw 42;
  });
  ASSERT_TRUE(testkit::pumpUntil([&] { return called.size() == 2; }, 3000)) << called.size() << " called back";
}

// Every failed transfer leaves one warning with its cause and host, and never the query (which
// may carry the player's values).
TEST_F(HttpClientTest, EachFailedTransferWritesOneLineWithItsCauseAndHost) {
  testkit::TestHttpsServer untrusted;  // its certificate is nobody's
  untrusted.script("/x", {.body = "x"});
  int closedPort = 0;
  {
    testkit::TestHttpsServer gone;
    closedPort = gone.port();
  }
  server.script("/drop", {.body = "", .closeWithoutAnswer = true});
  server.script("/down", {.status = 302, .body = "", .location = "http://127.0.0.1:" + std::to_string(closedPort) + "/plain"});
  struct Case {
    const char* what;
    std::string url;
    std::string caFile;  // HttpSettings::extraCaFile for this transfer
    const char* cause;   // a piece of curl's error text
  } cases[] = {
      {"a refused connection", "https://127.0.0.1:" + std::to_string(closedPort) + "/x?secret=1", "", "onnect"},
      {"a connection closed without an answer", server.url("/drop?secret=1"), "", "reply"},
      {"an untrusted certificate", untrusted.url("/x?secret=1"), "", "certificate"},
      {"a missing certificate file", server.url("/drop?secret=1"), "/nonexistent/ca.pem", "ca.pem"},
      {"a redirect to http", server.url("/down?secret=1"), "", "rotocol"},
  };
  const std::string savedCa = HttpSettings::get().extraCaFile;
  for (const auto& c : cases) {
    if (!c.caFile.empty()) HttpSettings::get().extraCaFile = c.caFile;
    TraceCapture trace;
    bool done = false;
    HttpOutcome outcome;
    HttpClient::get().start(UrlRequest(c.url), [&](HttpOutcome o) {
      outcome = std::move(o);
      done = true;
    });
    ASSERT_TRUE(testkit::pumpUntil([&] { return done; })) << c.what;
    if (!c.caFile.empty()) HttpSettings::get().extraCaFile = savedCa;
    EXPECT_NE(outcome.kind, HttpOutcome::Kind::Answered) << c.what;
    ASSERT_EQ(trace.count("<WARNING> http @ 127.0.0.1:"), 1u) << c.what;
    EXPECT_TRUE(trace.contains(c.cause)) << c.what << ": " << trace.lines().back();
    EXPECT_FALSE(trace.contains("secret")) << c.what;
  }
}

}  // namespace
}  // namespace rt
