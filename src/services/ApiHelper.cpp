/*
 * Takes a request through attempt, failure and repeat. sendRequest starts an attempt, which ends
 * in completed or failed through the loader's events or the time-out; failed may start the retry
 * timer, and that starts the next attempt at the stored address. isFinished links the steps: abort
 * sets it before closing the loader, and failed reads it to tell a cancelled attempt from a live
 * one.
 */
#include "services/ApiHelper.h"

#include <cmath>
#include <utility>

#include "runtime/core/Event.h"
#include "runtime/core/Random.h"
#include "runtime/core/Timer.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/platform/HttpStatusEvent.h"
#include "runtime/platform/UrlLoader.h"

namespace {
constexpr double kDefaultDelayMs = 10000;
}

ApiHelper::ApiHelper(std::string name, bool enableDebugLog, IFLogger* logger)
    : SystemBaseClass(std::move(name), enableDebugLog, logger),
      loader(std::make_unique<rt::UrlLoader>()),
      timeoutTimer(std::make_unique<rt::Timer>(kDefaultDelayMs, 1)),
      retryTimer(std::make_unique<rt::Timer>(kDefaultDelayMs, 1)) {
  loader->addEventListener(rt::events::COMPLETE, [this](rt::Event&) { completed(); }, 0, this);
  loader->addEventListener(
      rt::events::IO_ERROR,
      [this](rt::Event& e) { failed("IOError: " + static_cast<rt::ErrorEvent&>(e).text()); }, 0, this);
  loader->addEventListener(
      rt::events::SECURITY_ERROR,
      [this](rt::Event& e) { failed("SecurityError: " + static_cast<rt::ErrorEvent&>(e).text()); }, 0, this);
  loader->addEventListener(
      rt::events::HTTP_STATUS,
      [this](rt::Event& e) { httpStatusCode = static_cast<rt::HttpStatusEvent&>(e).status(); }, 0, this);
  timeoutTimer->addEventListener(rt::events::TIMER, [this](rt::Event&) { failed("Timeout."); }, 0, this);
  retryTimer->addEventListener(rt::events::TIMER, [this](rt::Event&) { retryTimerFired(); }, 0, this);
}

ApiHelper::~ApiHelper() = default;

void ApiHelper::setUrl(std::string address, bool retry, std::int32_t timeoutSec, double retryDelaySec, bool addRnd) {
  logDebug("setUrl()");
  url = std::move(address);
  enableRetry = retry;
  isEnabledAddRnd = addRnd;
  retryCount = 0;
  // Both delays arrive in seconds and the timers count milliseconds: 10 becomes 10000.
  if (timeoutTimer) timeoutTimer->setDelay(static_cast<double>(timeoutSec) * 1000);
  if (retryTimer) retryTimer->setDelay(retryDelaySec * 1000);
}

void ApiHelper::sendRequest() {
  logDebug("sendRequest()");
  if (!url) {
    logError("sendRequest() @ URL が指定されていません。");
    return;
  }
  // Ends a running attempt or a waiting repeat, so that two never run side by side.
  abort();
  retryCount = 0;
  startAttempt();
}

void ApiHelper::abortRequest() {
  logDebug("abortRequest()");
  abort();
}

// Works even with enableRetry off, as the caller asks for the repeat itself.
void ApiHelper::retryRequest() {
  logDebug("retryRequest()");
  abort();
  if (retryTimer) retryTimer->start();
}

void ApiHelper::dispose() {
  logDebug("dispose()");
  if (loader) {
    // The listeners go before the loader is closed, so closing cannot call back into this object.
    loader->removeAllEventListeners();
    closeLoader();
  }
  if (timeoutTimer) timeoutTimer->removeAllEventListeners();
  if (retryTimer) retryTimer->removeAllEventListeners();
  successHandler = nullptr;
  errorHandler = nullptr;
  // Safe inside the loader's or a timer's own notice: both allow being destroyed there.
  timeoutTimer.reset();
  retryTimer.reset();
  loader.reset();
  isFinished = true;
  isRequestProcessing = false;
  exit();
}

void ApiHelper::startAttempt() {
  if (!loader || !timeoutTimer || !url) return;
  isFinished = false;
  // Keeps the owner from reading the previous attempt's status when this one reports none.
  httpStatusCode = -1;
  timeoutTimer->reset();
  timeoutTimer->start();
  std::string address = *url;
  if (isEnabledAddRnd) {
    const int rnd = static_cast<int>(std::floor(rt::random() * 1000));
    // With rnd 427, an address that already has a query gets "&rnd=427" and any other "?rnd=427".
    // The stored url stays unchanged, so repeats do not pile up parameters.
    address += (address.find('?') != std::string::npos ? "&rnd=" : "?rnd=") + std::to_string(rnd);
  }
  logDebug("request() @ url: " + address);
  request.url = std::move(address);
  isRequestProcessing = true;
  loader->load(request);
}

void ApiHelper::completed() {
  if (timeoutTimer) timeoutTimer->reset();
  // The state is settled before the handler runs, so a handler that calls retryRequest() or
  // sendRequest() does not have its new state overwritten.
  isFinished = true;
  isRequestProcessing = false;
  retryCount = 0;
  logDebug("completeHandler()");
  if (!successHandler) return;
  // The owner may dispose or destroy this object from inside the callback: it runs on copies.
  const SuccessHandler handler = successHandler;
  const std::string response = loader->data();
  handler(response);
}

void ApiHelper::failed(const std::string& description) {
  logError("error() @ " + description);
  isRequestProcessing = false;
  // After a time-out the loader may still be busy; closing it stops a late answer from counting.
  closeLoader();
  if (timeoutTimer) timeoutTimer->reset();
  if (isFinished) return;  // aborted: nothing more of this attempt
  if (errorHandler) {
    const auto life = lifeToken();
    const ErrorHandler handler = errorHandler;
    handler(description, httpStatusCode, retryCount);
    // The error handler may have destroyed this object, so no member may be touched before this
    // test.
    if (life.expired()) return;
  }
  // A handler that called abortRequest(), retryRequest() or dispose() has set isFinished, and its
  // decision stands: no further repeat is arranged here.
  if (!isFinished && enableRetry && retryTimer) {
    retryTimer->reset();
    retryTimer->start();
  }
}

void ApiHelper::retryTimerFired() {
  ++retryCount;
  logInfo("retryHandler() @ Retrying... (" + std::to_string(retryCount) + ")");
  abort();
  startAttempt();
}

void ApiHelper::abort() {
  // Set before the loader closes, so a failure reported during closing reaches neither the error
  // handler nor the retry timer.
  isFinished = true;
  isRequestProcessing = false;
  closeLoader();
  if (timeoutTimer) timeoutTimer->reset();
  if (retryTimer) retryTimer->reset();
}

void ApiHelper::closeLoader() {
  if (loader) loader->close();
}
