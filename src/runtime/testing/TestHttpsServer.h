// The loopback HTTPS server of the tests: it listens on 127.0.0.1 only (a free port chosen by the
// system), with a throw-away certificate made when it starts, and answers each path as the test
// scripted it: a status and a body, after a delay, held until the test releases it, by closing
// the connection without an answer, with a body cut off half-way, dribbled out slowly or streamed
// large. A path may have a sequence of answers: each request takes the next, the last repeats.
// Unscripted paths answer 404. Every request is recorded with its raw request line
// ("GET /a?b=1 HTTP/1.1") and its body.
//
// The server runs on threads of its own (it is test equipment, not game code). Construct a
// TrustTestServer beside it to make the game's HTTP layer trust its certificate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt::testkit {

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  int delayMs = 0;
  bool hold = false;            // wait for release() before answering
  bool closeWithoutAnswer = false;
  // Announces the whole body's length, sends its first half, then closes the connection.
  bool cutOff = false;
  // Sends the body a byte at a time with this pause between bytes (chunked).
  int dribbleMs = 0;
  // When above 0: a body of this many bytes of "x" in place of `body`, streamed in pieces.
  std::size_t streamedBytes = 0;
  // When set: a "Location" header with this address (a status of 301, 302, ... makes a redirect).
  std::string location = {};

  // An HTML page with this status, as a web server's error or parking page looks.
  static ScriptedAnswer html(int status, std::string title = "Error");
  // A redirect (302) to `address`.
  static ScriptedAnswer redirect(std::string address);
};

struct RecordedRequest {
  std::string requestLine;
  std::string method;
  std::string path;  // without the query
  std::string body;
  std::string contentType;
};

class TestHttpsServer {
 public:
  TestHttpsServer();
  ~TestHttpsServer();
  TestHttpsServer(const TestHttpsServer&) = delete;
  TestHttpsServer& operator=(const TestHttpsServer&) = delete;

  int port() const;
  // "https://127.0.0.1:<port>" followed by `pathAndQuery`.
  std::string url(std::string_view pathAndQuery) const;
  // The PEM file of the server's certificate, for HttpSettings::extraCaFile.
  std::string certificateFile() const;

  void script(std::string path, ScriptedAnswer answer);
  // Each request of `path` takes the next answer; the last one repeats.
  void scriptSequence(std::string path, std::vector<ScriptedAnswer> answers);
  // Lets the held requests of `path` (and later ones, until it is scripted again) answer.
  void release(std::string_view path);

  std::vector<RecordedRequest> requests() const;
  std::size_t requestCount(std::string_view path) const;
  // The raw request lines of `path` (the path without the query), in the order they came.
  std::vector<std::string> requestLines(std::string_view path) const;
  // Waits (real time) until `count` requests of `path` have arrived; answers whether they did.
  bool waitForRequests(std::string_view path, std::size_t count, int timeoutMs = 5000) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Trusts the server's certificate while it lives (and restores the setting before it).
class TrustTestServer {
 public:
  explicit TrustTestServer(const TestHttpsServer& server);
  ~TrustTestServer();
  TrustTestServer(const TrustTestServer&) = delete;
  TrustTestServer& operator=(const TrustTestServer&) = delete;

 private:
  std::string previous_;
};

}  // namespace rt::testkit
