/*
 * Sends one form request at a time over HTTPS and hands its outcome to a callback as an object. A
 * send marks the connection busy, starts a timeout and loads the URL; completion, a load error or
 * the timeout then all lead to the same finishing step. Whichever comes first clears the busy
 * mark, so a later one is ignored and the callback runs once per accepted request.
 */
#include "savedata/MyHTTP.h"

#include <cmath>
#include <algorithm>
#include <stdexcept>

#include "framework/quillkit/Random.h"
#include "framework/quillkit/Str.h"
#include "framework/quillkit/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Event.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Timer.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/platform/HttpStatusEvent.h"
#include "runtime/platform/UrlLoader.h"
#include "runtime/platform/UrlRequest.h"

MyHTTP::MyHTTP(std::string host)
    : domain(std::move(host)), loader(std::make_unique<rt::UrlLoader>()), timeout_timer(std::make_unique<rt::Timer>(kTimeoutMs, 1)) {
  rootDir("");
  loader->addEventListener(rt::events::HTTP_STATUS, [this](rt::Event& e) {
    httpStatus_ = static_cast<rt::HttpStatusEvent&>(e).status();
  }, 0, this);
  loader->addEventListener(rt::events::COMPLETE, [this](rt::Event&) { finish(1, "complete"); }, 0, this);
  loader->addEventListener(rt::events::IO_ERROR, [this](rt::Event&) { finish(9, "error"); }, 0, this);
  loader->addEventListener(rt::events::SECURITY_ERROR, [this](rt::Event&) { finish(9, "error"); }, 0, this);
  timeout_timer->addEventListener(rt::events::TIMER, [this](rt::Event&) { finish(8, "timeout"); }, 0, this);
}

MyHTTP::~MyHTTP() = default;

void MyHTTP::rootDir(std::string dir) {
  // With "api" the header ends in "/api/"; with an empty name it ends in the single slash after
  // the domain.
  root_dir = std::move(dir);
  url_header = "https://" + domain + "/" + (root_dir.empty() ? "" : root_dir + "/");
}

bool MyHTTP::_request(std::string_view path, const rt::UrlVariables& fields, Callback callback) {
  return send(path, fields, std::move(callback), true);
}

bool MyHTTP::_request_get(std::string_view path, const rt::UrlVariables& fields, Callback callback) {
  return send(path, fields, std::move(callback), false);
}

bool MyHTTP::send(std::string_view path, const rt::UrlVariables& fields, Callback callback, bool post) {
  // A refused call drops its callback without running it; the request under way is untouched.
  if (setuzokuchu) return false;
  setuzokuchu = 1;
  call_func = std::move(callback);
  // Stays 0 if no status is reported, and 0 lies outside 200 to 299, so such an answer has no
  // fields read.
  httpStatus_ = 0;

  const std::string stamp =
      "xram=" + std::to_string(Random::range(1, 10000)) + "&xtime=" + rt::numberToText(std::floor(rt::wallTime()));
  rt::UrlRequest request;
  if (post) {
    url_ = url_header + std::string(path) + "?" + stamp;
    request.method = rt::HttpMethod::Post;
    request.data = fields;
  } else {
    const std::string query = fields.encode();
    // Fields "a=1" give "?a=1&xram=...", no fields give "?xram=...", without a stray "&".
    url_ = url_header + std::string(path) + "?" + (query.empty() ? "" : query + "&") + stamp;
  }
  request.url = url_;
  timeout_timer->reset();
  timeout_timer->start();
  loader->load(request);
  return true;
}

void MyHTTP::finish(int asStat, const char* httpStat) {
  if (!setuzokuchu) return;
  setuzokuchu = 0;
  timeout_timer->stop();
  // Copied before the close, so the parsing below doesn't depend on the loader.
  const std::string body = asStat == 1 ? loader->data() : "";
  loader->close();

  auto result = rt::Object::make();
  // Tells only how the transfer ended: a completed 404 page still gives 1, with no answer fields.
  result->set("as_stat", asStat);
  result->set("http_stat", httpStat);
  // A page that is not the server's form (an error status) has no fields to read.
  const bool formAnswer = asStat == 1 && httpStatus_ >= 200 && httpStatus_ < 300;
  const std::string text = Str::trim(body);
  if (formAnswer && !text.empty()) {
    try {
      // Decoding finishes before the first field is set, so a malformed answer adds none.
      const rt::UrlVariables answer = rt::UrlVariables::decode(text);
      for (const auto& [name, value] : answer.pairs()) {
        // Base64 has no blanks: a "+" that the form turned into one is read back.
        std::string v = value;
        if (name == "jsonStr") std::replace(v.begin(), v.end(), ' ', '+');
        result->set(name, std::move(v));
      }
    } catch (const std::invalid_argument&) {
      Log::logWarning("MyHTTP", "the answer is not a form; nothing of it is read");
    }
  }
  // Moved out first, with the busy mark already cleared, so the callback can itself start the next
  // request.
  Callback callback = std::move(call_func);
  call_func = nullptr;
  if (callback) callback(result);
}
