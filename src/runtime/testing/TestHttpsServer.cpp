/*
 * Runs an HTTPS server on background threads and answers from scripts kept per path. Test threads
 * set scripts and read the log, while httplib's threads call Impl::handle; both sides share that
 * state under one mutex and signal changes through one condition variable. A request is logged,
 * picks its answer, waits out any delay or hold, and only then fills in the response.
 */
#include "runtime/testing/TestHttpsServer.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "runtime/platform/HttpSettings.h"
#include "runtime/testing/SelfSignedCertificate.h"
#include "runtime/testing/TempDir.h"

namespace rt::testkit {

struct TestHttpsServer::Impl {
  // Declared first and so destroyed last: the folder outlives the certificate and the server made
  // from it.
  TempDir dir;
  std::unique_ptr<SelfSignedCertificate> cert;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  // One condition serves waits of different kinds, so changes are announced with notify_all and
  // each waiter checks its own predicate.
  mutable std::condition_variable changed;
  bool stopping = false;
  struct Script {
    std::vector<ScriptedAnswer> answers;
    std::size_t next = 0;
    bool released = false;
  };
  // std::less<> lets find() take a std::string_view without building a string.
  std::map<std::string, Script, std::less<>> scripts;
  std::vector<RecordedRequest> log;

  void handle(const httplib::Request& req, httplib::Response& res) {
    // Filled by copy under the lock, so replacing the script later does not disturb a request
    // already being answered.
    ScriptedAnswer answer;
    bool scripted = false;
    {
      std::lock_guard lock(mutex);
      log.push_back({req.method + " " + req.target + " " + req.version, req.method, req.path, req.body,
                     req.get_header_value("Content-Type")});
      // httplib keeps the query out of req.path, so one script serves a path whatever its query.
      if (auto it = scripts.find(req.path); it != scripts.end() && !it->second.answers.empty()) {
        Script& s = it->second;
        // The last answer repeats: with two answers, four requests use indices 0, 1, 1 and 1,
        // while next stops at 2.
        answer = s.answers[std::min(s.next, s.answers.size() - 1)];
        if (s.next < s.answers.size()) ++s.next;
        if (s.released) answer.hold = false;
        scripted = true;
      }
    }
    // Wakes waitForRequests, also for a path without a script, since that request was logged too.
    changed.notify_all();
    if (!scripted) {
      res.status = 404;
      res.set_content("not scripted", "text/plain");
      return;
    }
    std::unique_lock lock(mutex);
    if (answer.delayMs > 0) {
      // A wait on the condition, unlike a sleep, can be cut short by the destructor; other
      // notifications leave the delay running.
      changed.wait_for(lock, std::chrono::milliseconds(answer.delayMs), [&] { return stopping; });
    }
    if (answer.hold) {
      changed.wait(lock, [&] {
        // Looked up again at each wake-up, because scriptSequence may have replaced the entry. The
        // new script starts unreleased, so a held request goes on waiting until that one is
        // released.
        auto it = scripts.find(req.path);
        return stopping || it == scripts.end() || it->second.released;
      });
    }
    // The response is put together from the copied answer, so other requests need not wait for it.
    lock.unlock();
    if (answer.closeWithoutAnswer) {
      // Cut the connection under the server's feet: the client sees it close with no answer.
      if (req.ssl) ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
      return;
    }
    res.status = answer.status;
    if (!answer.location.empty()) res.set_header("Location", answer.location);
    // The body forms exclude one another: streamedBytes wins over cutOff, and cutOff over
    // dribbleMs.
    if (answer.streamedBytes > 0) {
      const std::size_t total = answer.streamedBytes;
      res.set_content_provider(total, answer.contentType.c_str(),
                               [total](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // Pieces are at most 64 KiB: a total of 100000 bytes goes out as
                                 // 65536 and then 34464.
                                 const std::string piece(std::min<std::size_t>(64 * 1024, total - offset), 'x');
                                 return sink.write(piece.data(), piece.size());
                               });
    } else if (answer.cutOff) {
      // The provider runs after handle() has returned and answer is gone, so the lambda shares
      // ownership of the body.
      auto body = std::make_shared<std::string>(answer.body);
      res.set_content_provider(body->size(), answer.contentType.c_str(),
                               [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // For a 7-byte body half is 3: three bytes go out at offset 0,
                                 // and the call at offset 3 gives up with four still owed.
                                 const std::size_t half = body->size() / 2;
                                 // Past the first half the provider gives up, and the connection
                                 // closes short of the announced length.
                                 if (offset >= half) return false;
                                 return sink.write(body->data() + offset, half - offset);
                               });
    } else if (answer.dribbleMs > 0) {
      auto body = std::make_shared<std::string>(answer.body);
      const int pause = answer.dribbleMs;
      res.set_chunked_content_provider(answer.contentType.c_str(),
                                       [this, body, pause](std::size_t offset, httplib::DataSink& sink) {
                                         // A chunked body announces no length, so done() has to
                                         // mark its end.
                                         if (offset >= body->size()) {
                                           sink.done();
                                           return true;
                                         }
                                         std::unique_lock wait(mutex);
                                         // Each byte has its own pause before it, so 5 bytes at
                                         // 100 ms take about half a second.
                                         changed.wait_for(wait, std::chrono::milliseconds(pause),
                                                          [&] { return stopping; });
                                         if (stopping) return false;
                                         // The write may block on a slow client, and other threads
                                         // need the mutex meanwhile.
                                         wait.unlock();
                                         return sink.write(body->data() + offset, 1);
                                       });
    } else {
      res.set_content(answer.body, answer.contentType.c_str());
    }
  }
};

TestHttpsServer::TestHttpsServer() : impl_(std::make_unique<Impl>()) {
  // Writes to a connection the client already dropped must not end the test program.
  std::signal(SIGPIPE, SIG_IGN);
  impl_->cert = std::make_unique<SelfSignedCertificate>(impl_->dir.path());
  impl_->server = std::make_unique<httplib::SSLServer>(impl_->cert->certificateFile().c_str(),
                                                       impl_->cert->keyFile().c_str());
  if (!impl_->server->is_valid()) throw std::runtime_error("test server: TLS set-up failed");
  // The handlers keep this raw pointer; the destructor joins the server thread before Impl goes.
  Impl* impl = impl_.get();
  auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res); };
  impl_->server->Get(".*", handler);
  // Bodies are read by the handler itself: the library refuses form bodies over 8 KiB when it
  // reads them, and the game posts whole save databases as forms (the data migration).
  impl_->server->Post(".*", [impl](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& content) {
    // req is const and its body is still unread, so the pieces are gathered in a copy that
    // handle() can log like any other request.
    httplib::Request full = req;
    content([&full](const char* data, std::size_t length) {
      full.body.append(data, length);
      return true;
    });
    impl->handle(full, res);
  });
  // One request per connection: a kept-alive connection would hold the server's stop for seconds.
  impl_->server->set_keep_alive_max_count(1);
  impl_->server->set_keep_alive_timeout(1);
  // Loopback only, never any other address.
  impl_->port = impl_->server->bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
  // The port is bound by now, so url() is already right when the thread starts.
  impl_->thread = std::thread([impl] { impl->server->listen_after_bind(); });
  // Gives the listener about one second, 500 rounds of 2 ms, then goes on either way.
  for (int i = 0; i < 500 && !impl_->server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TestHttpsServer::~TestHttpsServer() {
  {
    std::lock_guard lock(impl_->mutex);
    // Set under the mutex so that a handler about to wait cannot miss it. Held and delayed
    // handlers must be let go before the join below, which would otherwise wait for them.
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int TestHttpsServer::port() const { return impl_->port; }

std::string TestHttpsServer::url(std::string_view pathAndQuery) const {
  return "https://127.0.0.1:" + std::to_string(impl_->port) + std::string(pathAndQuery);
}

std::string TestHttpsServer::certificateFile() const { return impl_->cert->certificateFile().string(); }

ScriptedAnswer ScriptedAnswer::html(int status, std::string title) {
  ScriptedAnswer answer;
  answer.status = status;
  answer.body = "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head><body><h1>" + title +
                "</h1><p>The server could not answer this request.</p></body></html>\n";
  answer.contentType = "text/html; charset=utf-8";
  return answer;
}

ScriptedAnswer ScriptedAnswer::redirect(std::string address) {
  ScriptedAnswer answer;
  answer.status = 302;
  answer.location = std::move(address);
  return answer;
}

void TestHttpsServer::script(std::string path, ScriptedAnswer answer) {
  scriptSequence(std::move(path), {std::move(answer)});
}

void TestHttpsServer::scriptSequence(std::string path, std::vector<ScriptedAnswer> answers) {
  {
    std::lock_guard lock(impl_->mutex);
    // Replacing the entry also resets next and released, so the path starts again at its first
    // answer.
    impl_->scripts[std::move(path)] = Impl::Script{std::move(answers)};
  }
  impl_->changed.notify_all();
}

void TestHttpsServer::release(std::string_view path) {
  {
    std::lock_guard lock(impl_->mutex);
    // A path without a script is ignored, and the release is not remembered for a script set
    // later.
    if (auto it = impl_->scripts.find(path); it != impl_->scripts.end()) it->second.released = true;
  }
  impl_->changed.notify_all();
}

std::vector<RecordedRequest> TestHttpsServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  // Returned as a copy, because handlers may add to the log once the lock is gone.
  return impl_->log;
}

std::size_t TestHttpsServer::requestCount(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  std::size_t n = 0;
  for (const auto& r : impl_->log) n += r.path == path ? 1 : 0;
  return n;
}

std::vector<std::string> TestHttpsServer::requestLines(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> lines;
  for (const auto& r : impl_->log) {
    if (r.path == path) lines.push_back(r.requestLine);
  }
  return lines;
}

bool TestHttpsServer::waitForRequests(std::string_view path, std::size_t count, int timeoutMs) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    // Counts from the server's start, not from this call, so a number already reached returns at
    // once.
    std::size_t n = 0;
    for (const auto& r : impl_->log) n += r.path == path ? 1 : 0;
    return n >= count;
  });
}

// The old setting is saved before the body overwrites it. Nested guards must go in reverse order,
// or an outer server's file would be put back last.
TrustTestServer::TrustTestServer(const TestHttpsServer& server) : previous_(HttpSettings::get().extraCaFile) {
  HttpSettings::get().extraCaFile = server.certificateFile();
}

TrustTestServer::~TrustTestServer() { HttpSettings::get().extraCaFile = previous_; }

}  // namespace rt::testkit
