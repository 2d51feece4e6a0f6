// The analytics event queue (`analytics` of MainShori): named events wait in a queue that survives
// a suspension, a restart and a crash through the save store, and leave one per frame, one request
// at a time, for the API server's event endpoint. Unique events and first-time stage events are
// reported at most once per installation; the names already delivered are kept in the save store.
//
// Only the phones send: elsewhere an event counts as delivered when it leaves the queue, and the
// delivered lists are kept all the same. An event is delivered by a 2xx answer; any other answer,
// a failure or a time-out sends it again 30 s later, and the events behind it wait.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/SystemBaseClass.h"
#include "services/MyAnalyticsEvent.h"

class ApiHelper;

class MyAnalytics : public SystemBaseClass {
 public:
  static constexpr std::string_view KEY_WAITING = "System.SendWaitingEvents";
  static constexpr std::string_view KEY_SENT_UNIQUE = "System.SentUniqueEvents";
  static constexpr std::string_view KEY_SENT_STAGE = "System.SentUniqueStageEvents";
  static constexpr std::string_view EVENT_PATH = "/api_v1/send_event_ver2.php";
  static constexpr std::int32_t kTimeoutSec = 30;
  static constexpr double kRetryDelaySec = 30;

  // Needs the application object to be registered: the step runs on its frame event.
  explicit MyAnalytics(bool enableDebugLog = false);
  ~MyAnalytics() override;

  // Queues a plain event; "_" in the name becomes "-", and a name of anything but one or more of
  // a-z A-Z 0-9 "-" is refused with a warning.
  void sendEvent(std::string_view eventName);
  // The same for an event reported at most once per installation.
  void sendEventUnique(std::string_view eventName);
  // Queues "Stage-First-NNN-Clear" (or "-Begin"), reported at most once per installation.
  void sendStageEvent(std::int32_t stageNo, bool isClearedEvent);

  // Suspension: the request is abandoned, the event in flight goes back to the head of the queue,
  // and the queue is stored and flushed.
  void onDeactivate() override;

  // The stored form of each waiting event, in order (the one in flight not included).
  std::vector<std::string> waitingTokens() const;
  const std::optional<MyAnalyticsEvent>& sendingEvent() const { return currentSendingEvent; }
  bool production() const { return isProduction; }

 private:
  void enqueue(MyAnalyticsEvent event, std::string_view op);
  void sendLoop();
  void apiSuccessHandler();
  void delivered();
  std::string requestUrl(const MyAnalyticsEvent& event) const;
  // A stored text; anything else reads as "" (with a warning).
  std::string textFromDB(std::string_view key) const;
  std::vector<std::string> readList(std::string_view key) const;
  void storeList(std::string_view key, const std::vector<std::string>& list);
  void storeQueue();

  bool isProduction = false;
  std::unique_ptr<ApiHelper> apiHelper;
  std::deque<MyAnalyticsEvent> waitingQueue;
  std::optional<MyAnalyticsEvent> currentSendingEvent;
  std::vector<std::string> sentUniqueEventList;
  std::vector<std::string> sentUniqueStageEventList;
};
