/*
 * Runs UrlLoader against a local HTTPS server whose answers are scripted path by path. A test
 * scripts an answer, attaches listeners that append each notice to one shared list, calls load()
 * and then pumps the runtime's loop, since no notice arrives while the loop stands still. Once an
 * ending notice is listed, the whole list is compared, so a missing, extra or misplaced notice
 * fails as well as a wrong one. Where the outgoing request matters, the server's own record of it
 * is checked too.
 */
#include "runtime/platform/UrlLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/platform/HttpStatusEvent.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"

namespace rt {
namespace {

using testkit::ScriptedAnswer;

// Each test starts and ends with a reset Runtime, so timers, frame settings and pending work do
// not pass from one test to the next. The listeners write into members of the fixture, which
// outlives the loaders that the test bodies create.
class UrlLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { Runtime::reset(false); }
  void TearDown() override { Runtime::reset(false); }

  // Notes every notice of `loader` as "httpStatus:200", "complete:<text>", "ioError", ...
  void listen(UrlLoader& loader) {
    loader.addEventListener(events::HTTP_STATUS, [this](Event& e) {
      seen.push_back("httpStatus:" + std::to_string(static_cast<HttpStatusEvent&>(e).status()));
    });
    // The text is read while the notice is being delivered, so this also checks that data() is
    // already filled when COMPLETE goes out.
    loader.addEventListener(events::COMPLETE, [this, &loader](Event&) { seen.push_back("complete:" + loader.data()); });
    loader.addEventListener(events::IO_ERROR, [this](Event& e) {
      seen.push_back("ioError");
      errorText = static_cast<ErrorEvent&>(e).text();
    });
    loader.addEventListener(events::SECURITY_ERROR, [this](Event& e) {
      seen.push_back("securityError");
      errorText = static_cast<ErrorEvent&>(e).text();
    });
  }
  // A status notice never ends a load; any other entry does. An empty list gives false, so pumping
  // goes on until something arrives.
  bool ended() const {
    for (const auto& s : seen) {
      // rfind with position 0 is a prefix test: "httpStatus:200" gives 0 and is passed over,
      // "complete:ok" gives npos and ends the load.
      if (s.rfind("httpStatus", 0) != 0) return true;
    }
    return false;
  }

  testkit::TestHttpsServer server;
  std::vector<std::string> seen;
  std::string errorText;
};

TEST_F(UrlLoaderTest, GetWithQueryGivesStatusThenCompleteEvenAtFrameRateZero) {
  // Must stay in scope for the whole load: without it the same server's certificate is refused and
  // the load ends in securityError.
  testkit::TrustTestServer trust(server);
  server.script("/api_v1/get_shinsei.php", {.body = "shinsei=1&ver=1.0.0 クミパ"});
  // At rate 0 no frame runs, which the frameCount() check below confirms, so the notices must
  // reach the listeners without waiting for a frame.
  Runtime::get().loop().setFrameRate(0);
  UrlLoader loader;
  listen(loader);
  UrlRequest req(server.url("/api_v1/get_shinsei.php"));
  req.data = UrlVariables{{"app_id", "126"}, {"msg", "あ &="}};
  loader.load(req);
  // load() only starts the transfer. Even the status notice waits for the loop, so listeners are
  // never called from inside load().
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(testkit::pumpUntil([&] { return ended(); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"httpStatus:200", "complete:shinsei=1&ver=1.0.0 クミパ"}));
  EXPECT_EQ(Runtime::get().loop().frameCount(), 0u);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine, "GET /api_v1/get_shinsei.php?app_id=126&msg=%E3%81%82%20%26%3D HTTP/1.1");
}

// An HTTP error status is still an answer: 404 or 503 gives its status and then COMPLETE with the
// body, not ioError. The 204 round covers an answer without a body.
TEST_F(UrlLoaderTest, AnswersOfAnyStatusComplete) {
  testkit::TrustTestServer trust(server);
  for (int status : {200, 204, 403, 404, 500, 503}) {
    server.script("/s", {.status = status, .body = status == 204 ? "" : "body " + std::to_string(status)});
    // Without this, ended() would find the previous round's "complete" entry and the pump would
    // stop before the new answer came.
    seen.clear();
    UrlLoader loader;
    listen(loader);
    loader.load(UrlRequest(server.url("/s")));
    ASSERT_TRUE(testkit::pumpUntil([&] { return ended(); })) << status;
    const std::string body = status == 204 ? "" : "body " + std::to_string(status);
    EXPECT_EQ(seen, (std::vector<std::string>{"httpStatus:" + std::to_string(status), "complete:" + body}));
    EXPECT_EQ(loader.status(), status);
  }
}

TEST_F(UrlLoaderTest, BinaryAnswersKeepEveryByte) {
  testkit::TrustTestServer trust(server);
  // The explicit length of 10 is needed because the data holds a zero byte; built from the literal
  // alone, the string would stop after 8 bytes and lose the last two.
  const std::string png("\x89PNG\r\n\x1A\n\0\xFF", 10);
  server.script("/app_cm/picture", {.body = png, .contentType = "image/png"});
  UrlLoader loader;
  loader.dataFormat = UrlLoader::DataFormat::Binary;
  listen(loader);
  loader.load(UrlRequest(server.url("/app_cm/picture")));
  ASSERT_TRUE(testkit::pumpUntil([&] { return ended(); }));
  ASSERT_TRUE(loader.bytes());
  EXPECT_EQ(std::string(loader.bytes()->data.begin(), loader.bytes()->data.end()), png);
}

TEST_F(UrlLoaderTest, FailedTransfersAreIoErrors) {
  testkit::TrustTestServer trust(server);
  rt::testkit::ScriptedAnswer drop;
  drop.closeWithoutAnswer = true;
  server.script("/drop", drop);
  int refusedPort = 0;
  {
    // This server lives just long enough to lend its port number. Once the block ends nothing
    // listens there, so connecting to that port fails, whereas "/drop" connects and is then cut
    // off without an answer.
    testkit::TestHttpsServer gone;
    refusedPort = gone.port();
  }
  for (const std::string& url : {server.url("/drop"), "https://127.0.0.1:" + std::to_string(refusedPort) + "/x"}) {
    seen.clear();
    UrlLoader loader;
    listen(loader);
    loader.load(UrlRequest(url));
    ASSERT_TRUE(testkit::pumpUntil([&] { return ended(); })) << url;
    // The exact list also shows that no status notice comes before the error.
    EXPECT_EQ(seen, std::vector<std::string>{"ioError"}) << url;
    EXPECT_FALSE(errorText.empty());
  }
}

TEST_F(UrlLoaderTest, UntrustedPeersAndOtherSchemesAreSecurityErrors) {
  server.script("/hello", {.body = "hi"});
  // No TrustTestServer: the throw-away certificate is nobody's.
  for (const std::string& url : {server.url("/hello"), std::string("file:///etc/hostname")}) {
    seen.clear();
    UrlLoader loader;
    listen(loader);
    loader.load(UrlRequest(url));
    ASSERT_TRUE(testkit::pumpUntil([&] { return ended(); })) << url;
    EXPECT_EQ(seen, std::vector<std::string>{"securityError"}) << url;
  }
  EXPECT_EQ(server.requestCount("/hello"), 0u);  // nothing was sent to the untrusted peer
}

TEST_F(UrlLoaderTest, OwnersTimeOutWithTheirOwnTimerAndHearNothingLate) {
  testkit::TrustTestServer trust(server);
  // With hold set, the server takes the request but keeps its answer back until release() is
  // called for the path.
  server.script("/slow", {.body = "late", .hold = true});
  UrlLoader loader;
  listen(loader);
  bool timedOut = false;
  loader.load(UrlRequest(server.url("/slow")));
  // The timer fires from the same loop that pumpUntil drives, so close() runs between the loader's
  // own steps on this thread.
  setTimeout(150, [&] {
    loader.close();
    timedOut = true;
  });
  ASSERT_TRUE(testkit::pumpUntil([&] { return timedOut; }));
  // Proves the request had reached the server before close(), so that there really is an answer
  // outstanding to be ignored.
  ASSERT_EQ(server.requestCount("/slow"), 1u);
  server.release("/slow");  // the answer now comes, to nobody
  testkit::pumpFor(300);
  EXPECT_TRUE(seen.empty());

  // The same loader serves the next request.
  server.script("/again", {.body = "ok"});
  // seen is still empty here, so ended() starts out false without a clear().
  loader.load(UrlRequest(server.url("/again")));
  ASSERT_TRUE(testkit::pumpUntil([&] { return ended(); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"httpStatus:200", "complete:ok"}));
}

TEST_F(UrlLoaderTest, CloseDropsAnAnswerAlreadyOnItsWay) {
  testkit::TrustTestServer trust(server);
  // The short delay keeps the answer out of the pumps that wait for the request to arrive.
  server.script("/quick", {.body = "x", .delayMs = 60});
  UrlLoader loader;
  listen(loader);
  loader.load(UrlRequest(server.url("/quick")));
  // Pumping stops as soon as the request is counted, about 60 ms before the answer is sent, so the
  // loader cannot have processed it yet.
  ASSERT_TRUE(testkit::pumpUntil([&] { return server.requestCount("/quick") == 1; }));
  // Sleeping instead of pumping lets the answer arrive unread: 200 ms is well over the 60 ms
  // delay. close() then has to discard data that is waiting, not merely stop a transfer.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the answer is in the socket by now
  loader.close();
  testkit::pumpFor(200);
  EXPECT_TRUE(seen.empty());
}

TEST_F(UrlLoaderTest, ListenersMayCloseReloadOrDestroyTheirLoader) {
  testkit::TrustTestServer trust(server);
  server.script("/a", {.body = "A"});
  server.script("/b", {.body = "B"});

  {  // close on the status notice: no completion follows
    auto loader = std::make_unique<UrlLoader>();
    listen(*loader);
    // The recorder still notes the status whichever of the two listeners runs first, because
    // close() holds back later notices and not the one being delivered.
    loader->addEventListener(events::HTTP_STATUS, [&](Event&) { loader->close(); }, 10);
    loader->load(UrlRequest(server.url("/a")));
    ASSERT_TRUE(testkit::pumpUntil([&] { return !seen.empty(); }));
    testkit::pumpFor(100);
    EXPECT_EQ(seen, std::vector<std::string>{"httpStatus:200"});
  }
  {  // destroyed on the status notice: nothing more, and nothing touched after
    seen.clear();
    auto loader = std::make_unique<UrlLoader>();
    loader->addEventListener(events::HTTP_STATUS, [&](Event&) {
      // The entry is made before reset(), since destroying the loader may destroy this very
      // closure with it. The loader must likewise touch none of its members once the listener
      // returns.
      seen.push_back("status");
      loader.reset();
    });
    loader->addEventListener(events::COMPLETE, [&](Event&) { seen.push_back("complete"); }, -1);
    UrlLoader* raw = loader.get();
    raw->load(UrlRequest(server.url("/a")));
    ASSERT_TRUE(testkit::pumpUntil([&] { return !seen.empty(); }));
    // Further pumping gives a wrongly surviving completion the time to show up.
    testkit::pumpFor(100);
    EXPECT_EQ(seen, std::vector<std::string>{"status"});
    EXPECT_FALSE(loader);
  }
  {  // reload from the completion: the second answer arrives as well
    seen.clear();
    UrlLoader loader;
    listen(loader);
    bool reloaded = false;
    loader.addEventListener(events::COMPLETE, [&](Event&) {
      // Without the flag the completion of "/b" would load again, and so on without end.
      if (!reloaded) {
        reloaded = true;
        loader.load(UrlRequest(server.url("/b")));
      }
    }, -1);
    loader.load(UrlRequest(server.url("/a")));
    // ended() will not do here, as it is already true after the first completion; four entries are
    // two statuses and two completions.
    ASSERT_TRUE(testkit::pumpUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"httpStatus:200", "complete:A", "httpStatus:200", "complete:B"}));
  }
}

TEST_F(UrlLoaderTest, FormPostSendsEncodedVariables) {
  testkit::TrustTestServer trust(server);
  server.script("/ikou_ver2/send.php", {.body = "res_stat=ok"});
  UrlLoader loader;
  listen(loader);
  UrlRequest req(server.url("/ikou_ver2/send.php"));
  req.method = HttpMethod::Post;
  // In a POST the variables travel in the body and the request line stays free of a query. The
  // blank becomes %20 and "&" becomes %26, so the value cannot be taken for a second pair.
  req.data = UrlVariables{{"app_id", "126"}, {"savekey", "クミパ 1&2"}};
  loader.load(req);
  ASSERT_TRUE(testkit::pumpUntil([&] { return ended(); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"httpStatus:200", "complete:res_stat=ok"}));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine, "POST /ikou_ver2/send.php HTTP/1.1");
  EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].body, "app_id=126&savekey=%E3%82%AF%E3%83%9F%E3%83%91%201%262");
}

}  // namespace
}  // namespace rt
