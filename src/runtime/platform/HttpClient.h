// The one HTTP engine of the process: libcurl's multi interface, driven by a poller of the frame
// loop (so transfers go on at frame rate 0, and nothing runs on another thread of ours). Loaders
// hand it a request and a callback; the callback runs on a later pump with the outcome, unless
// the transfer was cancelled first. Only http and https are spoken, redirects from https stay on
// https, loopback never goes through a proxy, and TLS peers are always verified.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/PollerRegistration.h"
#include "runtime/platform/UrlRequest.h"

namespace rt {

using TransferId = std::uint64_t;

struct HttpOutcome {
  enum class Kind { Answered, IoError, SecurityError };
  Kind kind = Kind::Answered;
  int status = 0;  // 0 when no status line arrived
  std::vector<std::uint8_t> body;
  std::string errorText;
  // The address that answered, after any redirects ("" when no connection was made).
  std::string effectiveUrl;
};

class HttpClient {
 public:
  struct Transfer;  // one transfer under way (defined in the source)

  static HttpClient& get();
  ~HttpClient();

  TransferId start(const UrlRequest& request, std::function<void(HttpOutcome)> done);
  // The callback of a cancelled transfer never runs.
  void cancel(TransferId id);
  std::size_t activeTransfers() const { return transfers_.size(); }
  // The ids of the transfers under way, oldest first.
  std::vector<TransferId> activeTransferIds() const;

  // Drives the transfers and delivers finished ones (the poller calls it).
  void poll();

 private:
  HttpClient();
  void ensurePoller();

  void* multi_ = nullptr;  // CURLM*, kept out of this header
  std::map<TransferId, std::unique_ptr<Transfer>> transfers_;
  // Finished transfers whose callbacks have yet to run in this poll: cancel() strikes them here.
  std::vector<TransferId> undelivered_;
  TransferId nextId_ = 0;
  PollerRegistration poller_;
};

}  // namespace rt
