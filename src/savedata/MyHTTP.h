// The form-post client of the data migration: one request at a time to the API server, each with
// a 5000 ms time-out, every outcome reported once through one result map:
//  - as_stat 1 ("complete"): an answer arrived; its fields, read as a URL-encoded form, are copied
//    into the map (an answer with a status outside 2xx carries no fields);
//  - as_stat 8 ("timeout"): no answer within 5000 ms; a late answer is ignored;
//  - as_stat 9 ("error"): the transfer failed or the server's certificate did not verify.
// Requests always go over https (the key, the check code and the whole save database travel in
// them); with no API host set they fail with as_stat 9.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/Tracked.h"
#include "runtime/core/Value.h"
#include "runtime/platform/UrlVariables.h"

namespace rt {
class Timer;
class UrlLoader;
}  // namespace rt

class MyHTTP : public rt::Tracked {
 public:
  using Callback = std::function<void(const rt::ObjectPtr& result)>;
  static constexpr double kTimeoutMs = 5000;

  explicit MyHTTP(std::string domain);
  ~MyHTTP() override;
  MyHTTP(const MyHTTP&) = delete;
  MyHTTP& operator=(const MyHTTP&) = delete;

  const std::string& getRootURL() const { return url_header; }
  bool is_setuzokuchu() const { return setuzokuchu != 0; }  // setuzokuchu: connecting
  void rootDir(std::string dir);

  // A form POST to getRootURL() + path + "?xram=..&xtime=..". False, with nothing sent and no
  // callback ever, while another request is outstanding.
  bool _request(std::string_view path, const rt::UrlVariables& fields, Callback callback);
  void _request_post(std::string_view path, const rt::UrlVariables& fields, Callback callback) {
    _request(path, fields, std::move(callback));
  }
  // The GET form: the fields, then xram and xtime, in the query.
  bool _request_get(std::string_view path, const rt::UrlVariables& fields, Callback callback);

  // The address of the last request.
  const std::string& url() const { return url_; }

 private:
  bool send(std::string_view path, const rt::UrlVariables& fields, Callback callback, bool post);
  void finish(int asStat, const char* httpStat);

  std::string domain;
  std::string url_header;
  std::string url_;
  std::unique_ptr<rt::UrlLoader> loader;
  Callback call_func;
  int setuzokuchu = 0;
  int httpStatus_ = 0;
  std::string root_dir;
  std::unique_ptr<rt::Timer> timeout_timer;
};
