#include "runtime/testing/TestHttpsServer.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "runtime/platform/HttpSettings.h"
#include "runtime/testing/SelfSignedCertificate.h"
#include "runtime/testing/TempDir.h"

namespace rt::testkit {

struct TestHttpsServer::Impl {
  TempDir dir;
  std::unique_ptr<SelfSignedCertificate> cert;
  std::unique_ptr<httplib::SSLServer> server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool stopping = false;
  std::map<std::string, ScriptedAnswer, std::less<>> scripts;
  std::vector<RecordedRequest> log;

  void handle(const httplib::Request& req, httplib::Response& res) {
    ScriptedAnswer answer;
    bool scripted = false;
    {
      std::lock_guard lock(mutex);
      log.push_back({req.method + " " + req.target + " " + req.version, req.method, req.path, req.body,
                     req.get_header_value("Content-Type")});
      if (auto it = scripts.find(req.path); it != scripts.end()) {
        answer = it->second;
        scripted = true;
      }
    }
    changed.notify_all();
    if (!scripted) {
      res.status = 404;
      res.set_content("not scripted", "text/plain");
      return;
    }
    std::unique_lock lock(mutex);
    if (answer.delayMs > 0) {
      changed.wait_for(lock, std::chrono::milliseconds(answer.delayMs), [&] { return stopping; });
    }
    changed.wait(lock, [&] {
      auto it = scripts.find(req.path);
      return stopping || it == scripts.end() || !it->second.hold;
    });
    lock.unlock();
    if (answer.closeWithoutAnswer) {
      // Cut the connection under the server's feet: the client sees it close with no answer.
      if (req.ssl) ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
      return;
    }
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType.c_str());
  }
};

TestHttpsServer::TestHttpsServer() : impl_(std::make_unique<Impl>()) {
  // Writes to a connection the client already dropped must not end the test program.
  std::signal(SIGPIPE, SIG_IGN);
  impl_->cert = std::make_unique<SelfSignedCertificate>(impl_->dir.path());
  impl_->server = std::make_unique<httplib::SSLServer>(impl_->cert->certificateFile().c_str(),
                                                       impl_->cert->keyFile().c_str());
  if (!impl_->server->is_valid()) throw std::runtime_error("test server: TLS set-up failed");
  Impl* impl = impl_.get();
  auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res); };
  impl_->server->Get(".*", handler);
  impl_->server->Post(".*", handler);
  // One request per connection: a kept-alive connection would hold the server's stop for seconds.
  impl_->server->set_keep_alive_max_count(1);
  impl_->server->set_keep_alive_timeout(1);
  // Loopback only, never any other address.
  impl_->port = impl_->server->bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
  impl_->thread = std::thread([impl] { impl->server->listen_after_bind(); });
  for (int i = 0; i < 500 && !impl_->server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TestHttpsServer::~TestHttpsServer() {
  {
    std::lock_guard lock(impl_->mutex);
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

void TestHttpsServer::script(std::string path, ScriptedAnswer answer) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->scripts[std::move(path)] = std::move(answer);
  }
  impl_->changed.notify_all();
}

void TestHttpsServer::release(std::string_view path) {
  {
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->scripts.find(path); it != impl_->scripts.end()) it->second.hold = false;
  }
  impl_->changed.notify_all();
}

std::vector<RecordedRequest> TestHttpsServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

std::size_t TestHttpsServer::requestCount(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  std::size_t n = 0;
  for (const auto& r : impl_->log) n += r.path == path ? 1 : 0;
  return n;
}

bool TestHttpsServer::waitForRequests(std::string_view path, std::size_t count, int timeoutMs) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    std::size_t n = 0;
    for (const auto& r : impl_->log) n += r.path == path ? 1 : 0;
    return n >= count;
  });
}

TrustTestServer::TrustTestServer(const TestHttpsServer& server) : previous_(HttpSettings::get().extraCaFile) {
  HttpSettings::get().extraCaFile = server.certificateFile();
}

TrustTestServer::~TrustTestServer() { HttpSettings::get().extraCaFile = previous_; }

}  // namespace rt::testkit
