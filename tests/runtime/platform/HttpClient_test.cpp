#include "runtime/platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/Runtime.h"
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

}  // namespace
}  // namespace rt
