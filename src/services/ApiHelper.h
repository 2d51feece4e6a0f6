// The retrying request object: one GET to one address, tried again and again until an answer
// arrives or its owner stops it. Every attempt carries a fresh `rnd` (0 to 999) in its query and
// runs under its own time-out; a failed attempt (I/O or security error, time-out) is repeated
// after the retry delay, without limit.
//
// It looks at no status: every answer that arrives is handed to `successHandler`, and the owner
// judges it (and calls retryRequest() when it cannot use it). `httpStatusCode` keeps the status
// of the current attempt for that. The owner may dispose or destroy the object from inside its
// own success callback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/SystemBaseClass.h"
#include "runtime/platform/UrlRequest.h"

namespace rt {
class Timer;
class UrlLoader;
}  // namespace rt

class ApiHelper : public SystemBaseClass {
 public:
  using SuccessHandler = std::function<void(const std::string& response)>;
  using ErrorHandler = std::function<void(const std::string& description, std::int32_t statusCode, std::int32_t retryCount)>;

  explicit ApiHelper(std::string name = "API", bool enableDebugLog = false, IFLogger* logger = nullptr);
  ~ApiHelper() override;

  // Stores the address (without rnd) and the switches; sends nothing.
  void setUrl(std::string address, bool retry = true, std::int32_t timeoutSec = 10, double retryDelaySec = 10,
              bool addRnd = true);
  // Aborts whatever is outstanding and starts a first attempt (an error line and nothing else
  // without an address).
  void sendRequest();
  // Ends the attempt or the wait for a repeat; nothing of it is called back afterwards.
  void abortRequest();
  // Aborts, then tries the same address again after the retry delay.
  void retryRequest();
  // Lets go of everything; the object must not be used afterwards.
  void dispose();

  // Called once per completed attempt, with the answer's text.
  SuccessHandler successHandler;
  // Called once per failed attempt.
  ErrorHandler errorHandler;

  std::optional<std::string> url;
  bool enableRetry = true;
  // The status reported in the current attempt; -1 while none came.
  std::int32_t httpStatusCode = -1;
  // Repeats since the last setUrl, sendRequest or completion.
  std::int32_t retryCount = 0;
  bool isEnabledAddRnd = true;
  // No attempt is outstanding.
  bool isFinished = true;
  bool isRequestProcessing = false;

  // The address the last attempt went to, rnd included.
  const std::string& lastRequestUrl() const { return request.url; }

 private:
  void startAttempt();
  void completed();
  void failed(const std::string& description);
  void retryTimerFired();
  void abort();
  void closeLoader();

  std::unique_ptr<rt::UrlLoader> loader;
  rt::UrlRequest request;
  std::unique_ptr<rt::Timer> timeoutTimer;
  std::unique_ptr<rt::Timer> retryTimer;
};
