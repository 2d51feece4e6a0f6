// The retrying request object on the virtual clock against the loopback server: attempts, their
// rnd values, time-outs and repeats, and what its owners may do from inside its callbacks.
#include "services/ApiHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Trace.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"

namespace {

using rt::testkit::ScriptedAnswer;

// Scripts and counts go by this bare path: requests that carry a query, such as ?x=1&rnd=5, still
// match it, so the tests can vary the query freely.
const std::string kPath = "/api_v1/thing.php";

// Produces a transport failure, which the request object reports as an IOError with no HTTP
// status.
ScriptedAnswer dropped() {
  ScriptedAnswer a;
  a.closeWithoutAnswer = true;
  return a;
}

// The request reaches the server but gets no answer until release() is called for its path, so on
// the client's side only the time-out or an abort can end it.
ScriptedAnswer held(std::string body) {
  ScriptedAnswer a;
  a.body = std::move(body);
  a.hold = true;
  return a;
}

struct Rig {
  // The members are built before this body runs, so the runtime is reset to the virtual clock
  // after the server starts but before a test creates its ApiHelper.
  Rig() { rt::Runtime::reset(true); }
  // Moves virtual time, then lets whatever the network has to say arrive without moving it on.
  void advance(std::int64_t ms) {
    rt::Runtime::get().loop().advanceBy(ms);
    rt::testkit::settleFor(30);
  }
  std::int64_t now() const { return rt::getTimer(); }
  // Tells only that the requests have reached the server; their answers may still be on the way.
  bool waitRequests(std::size_t n) {
    return rt::testkit::settleUntil([&] { return server.requestCount(kPath) >= n; });
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.requestLine);
    return out;
  }
  // The handler keeps a pointer to the rig, so the rig has to outlive the request object. The
  // tests declare the rig first for that reason.
  void watch(ApiHelper& api) {
    api.successHandler = [this](const std::string& text) { answers.push_back(text); };
  }

  rt::testkit::TestHttpsServer server;
  // Refers to the server above, so it must stay declared after it.
  rt::testkit::TrustTestServer trust{server};
  rt::TraceCapture trace;
  std::vector<std::string> answers;
};

// The rnd values the next attempts will draw, for a source seeded with `seed`.
std::vector<int> rndsFor(std::uint64_t seed, int n) {
  // Seeds, draws and then seeds again, so the code under test draws the same numbers from the
  // start. A draw of 0.4567 becomes 456. Call it shortly before sending: another draw in between
  // would shift the sequence.
  rt::seedRandom(seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<int>(std::floor(rt::random() * 1000)));
  rt::seedRandom(seed);
  return out;
}

TEST(ApiHelper, FailedAttemptsRepeatAfterTheirDelayWithFreshRndsUntilAnAnswer) {
  Rig rig;
  rig.server.scriptSequence(kPath, {dropped(), held("LATE"), ScriptedAnswer{.body = "OK"}});
  ApiHelper api("Test_API");
  rig.watch(api);
  // The 10 is the time-out and the 5 the retry delay, both in seconds; the steps below test each
  // one millisecond before it is due and then exactly on time.
  api.setUrl(rig.server.url(kPath), true, 10, 5);
  const std::vector<int> rnd = rndsFor(77, 3);
  api.sendRequest();

  // Attempt 1: the connection closes without an answer.
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return rig.trace.contains("[Test_API] <ERROR> error() @ IOError: "); }));
  // Waiting for the network leaves virtual time alone, so this is the exact moment from which the
  // retry delay runs.
  const std::int64_t firstFailure = rig.now();
  // Between a failure and its repeat no request counts as being processed.
  EXPECT_FALSE(api.isRequestProcessing);
  rig.advance(4999);
  EXPECT_EQ(rig.server.requestCount(kPath), 1u) << "no repeat before the retry delay";
  rig.advance(1);
  ASSERT_TRUE(rig.waitRequests(2));
  EXPECT_EQ(rig.now(), firstFailure + 5000);
  EXPECT_TRUE(rig.trace.contains("[Test_API] retryHandler() @ Retrying... (1)"));

  // Attempt 2 is held: its time-out ends it, and a delay later attempt 3 is answered.
  rig.advance(9999);
  // With the first failure at T, attempt 2 leaves at T+5000, times out at T+15000, and attempt 3
  // leaves at T+20000. The time-out therefore counts from the attempt's own start, and the delay
  // from its failure.
  EXPECT_FALSE(rig.trace.contains("error() @ Timeout."));
  rig.advance(1);
  EXPECT_TRUE(rig.trace.contains("[Test_API] <ERROR> error() @ Timeout."));
  rig.advance(4999);
  EXPECT_EQ(rig.server.requestCount(kPath), 2u);
  rig.advance(1);
  ASSERT_TRUE(rig.waitRequests(3));
  EXPECT_TRUE(rig.trace.contains("[Test_API] retryHandler() @ Retrying... (2)"));
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return !rig.answers.empty(); }));
  EXPECT_EQ(rig.answers, std::vector<std::string>{"OK"});
  // The count had reached 2; an answer sets it back to zero.
  EXPECT_EQ(api.retryCount, 0);
  EXPECT_TRUE(api.isFinished);
  EXPECT_EQ(api.httpStatusCode, 200);

  const auto lines = rig.lines();
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Each attempt must draw its own rnd; reusing the first address would fail from the second
    // line on.
    EXPECT_EQ(lines[i], "GET " + kPath + "?rnd=" + std::to_string(rnd[i]) + " HTTP/1.1") << i;
  }

  // The timed-out attempt answers at last: nobody hears it, and nothing repeats any more.
  rig.server.release(kPath);
  // Real time for the late body to cross the loopback; the virtual minute after it would expose a
  // leftover retry timer.
  rt::testkit::settleFor(300);
  rig.advance(60000);
  EXPECT_EQ(rig.answers.size(), 1u);
  EXPECT_EQ(rig.server.requestCount(kPath), 3u);
}

TEST(ApiHelper, RndJoinsAQueryWithAnAmpersandAndCanBeLeftOut) {
  Rig rig;
  rig.server.script(kPath, {.body = "ok"});
  ApiHelper api;
  rig.watch(api);
  // Seeded before the first send, which is the only one here that adds an rnd.
  const int rnd = rndsFor(5, 1)[0];
  api.setUrl(rig.server.url(kPath + "?app_id=126&os=2"));
  api.sendRequest();
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return rig.answers.size() == 1; }));
  // The same object takes a new address once its first request is answered. The last argument
  // switches rnd off.
  api.setUrl(rig.server.url(kPath + "?x=1"), true, 10, 10, false);
  api.sendRequest();
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return rig.answers.size() == 2; }));
  EXPECT_EQ(rig.lines(), (std::vector<std::string>{"GET " + kPath + "?app_id=126&os=2&rnd=" + std::to_string(rnd) + " HTTP/1.1",
                                                    "GET " + kPath + "?x=1 HTTP/1.1"}));
}

TEST(ApiHelper, EveryAnswerIsHandedOnWhateverItsStatus) {
  Rig rig;
  rig.server.script(kPath, ScriptedAnswer::html(500, "Internal Server Error"));
  ApiHelper api;
  rig.watch(api);
  api.setUrl(rig.server.url(kPath));
  api.sendRequest();
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return rig.answers.size() == 1; }));
  // A 500 reaches the success handler with its full body, so owners must check httpStatusCode
  // themselves.
  EXPECT_NE(rig.answers[0].find("<h1>Internal Server Error</h1>"), std::string::npos);
  EXPECT_EQ(api.httpStatusCode, 500);
  rig.advance(30000);
  EXPECT_EQ(rig.server.requestCount(kPath), 1u) << "the owner judges; the object does not repeat";
}

TEST(ApiHelper, WithoutAnAddressNothingIsSent) {
  Rig rig;
  ApiHelper api("Test_API");
  api.sendRequest();
  EXPECT_TRUE(rig.trace.contains("[Test_API] <ERROR> sendRequest() @ URL が指定されていません。"));
  // Refusing to send still leaves the object finished, so an owner polling this flag does not wait
  // for ever.
  EXPECT_TRUE(api.isFinished);
  rig.advance(30000);
  EXPECT_TRUE(rig.server.requests().empty());
}

TEST(ApiHelper, AnAbortedAttemptCallsNothingBackAndIsNotRepeated) {
  Rig rig;
  ScriptedAnswer late = dropped();
  // Leaves a gap between the request's arrival and the drop, so that the abort falls while the
  // attempt is still in flight.
  late.delayMs = 150;
  rig.server.script(kPath, late);
  ApiHelper api("Test_API");
  int errors = 0;
  rig.watch(api);
  api.errorHandler = [&](const std::string&, std::int32_t, std::int32_t) { ++errors; };
  api.setUrl(rig.server.url(kPath));
  api.sendRequest();
  ASSERT_TRUE(rig.waitRequests(1));
  api.abortRequest();
  EXPECT_TRUE(api.isFinished);
  rt::testkit::settleFor(400);  // the connection drops after the abort
  rig.advance(60000);
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(rig.answers.empty());
  EXPECT_FALSE(rig.trace.contains("error() @"));
  EXPECT_EQ(rig.server.requestCount(kPath), 1u);
}

TEST(ApiHelper, AnErrorCallbackThatAbortsEndsTheRepeats) {
  Rig rig;
  rig.server.script(kPath, dropped());
  ApiHelper api;
  struct Call {
    std::string description;
    std::int32_t status, retries;
  };
  std::vector<Call> calls;
  api.errorHandler = [&](const std::string& d, std::int32_t s, std::int32_t r) {
    calls.push_back({d, s, r});
    // The abort comes from inside the failure report, before the repeat is due, and must cancel
    // that repeat.
    api.abortRequest();
  };
  api.setUrl(rig.server.url(kPath));
  api.sendRequest();
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return !calls.empty(); }));
  EXPECT_EQ(calls[0].description.rfind("IOError: ", 0), 0u) << calls[0].description;
  // No HTTP answer came, so the status is -1; the retry count is still 0 at the first failure.
  EXPECT_EQ(calls[0].status, -1);
  EXPECT_EQ(calls[0].retries, 0);
  rig.advance(60000);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(rig.server.requestCount(kPath), 1u);
}

TEST(ApiHelper, RetryRequestFromTheSuccessCallbackSendsTheSameAddressAfterTheDelay) {
  Rig rig;
  rig.server.scriptSequence(kPath, {ScriptedAnswer{.body = "BAD"}, ScriptedAnswer{.body = "GOOD"}});
  ApiHelper api("Test_API");
  api.successHandler = [&](const std::string& text) {
    rig.answers.push_back(text);
    // Only the first answer asks for a repeat; an unconditional call would keep requesting. The
    // repeat waits the 30 s delay like one after a failure.
    if (text == "BAD") api.retryRequest();
  };
  // With rnd on, the two request lines would normally differ and could not be compared below.
  api.setUrl(rig.server.url(kPath + "?k=v"), true, 30, 30, false);
  api.sendRequest();
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return rig.answers.size() == 1; }));
  rig.advance(29999);
  EXPECT_EQ(rig.server.requestCount(kPath), 1u);
  rig.advance(1);
  ASSERT_TRUE(rig.waitRequests(2));
  EXPECT_TRUE(rig.trace.contains("[Test_API] retryHandler() @ Retrying... (1)"));
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return rig.answers.size() == 2; }));
  EXPECT_EQ(rig.answers[1], "GOOD");
  const auto lines = rig.lines();
  EXPECT_EQ(lines[0], lines[1]);
}

TEST(ApiHelper, TheOwnerMayDisposeOrDestroyItFromItsSuccessCallback) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "disposed");
    Rig rig;
    rig.server.script(kPath, {.body = "bye"});
    auto api = std::make_unique<ApiHelper>();
    std::string seen;
    api->successHandler = [&](const std::string& text) {
      // Copied first, because reset() destroys the object that holds this very handler; nothing
      // captured or passed in is touched afterwards.
      seen = text;
      if (destroy) {
        api.reset();
      } else {
        api->dispose();
      }
    };
    api->setUrl(rig.server.url(kPath));
    api->sendRequest();
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, "bye");
    // Long enough to show a timer that outlived the object.
    rig.advance(60000);
    EXPECT_EQ(rig.server.requestCount(kPath), 1u);
  }
}

}  // namespace
