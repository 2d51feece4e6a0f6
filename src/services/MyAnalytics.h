// The analytics event queue (`analytics` of MainShori): events wait in a queue that survives a
// suspension and a restart through the save store, and leave one per frame for the API server's
// event endpoint. Unique events are reported at most once per installation; the names already
// delivered are kept in the save store.
//
// Built so far: the stored queue and lists, the per-frame step on the application object with the
// suspension and resumption that the lifecycle drives. The events' own forms and their delivery
// come with the request object.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/SystemBaseClass.h"

class MyAnalytics : public SystemBaseClass {
 public:
  static constexpr std::string_view KEY_WAITING = "System.SendWaitingEvents";
  static constexpr std::string_view KEY_SENT_UNIQUE = "System.SentUniqueEvents";
  static constexpr std::string_view KEY_SENT_STAGE = "System.SentUniqueStageEvents";

  // Needs the application object to be registered: the step runs on its frame event.
  explicit MyAnalytics(bool enableDebugLog = false);
  ~MyAnalytics() override;

  // Suspension: the event in flight goes back to the head of the queue, and the queue is stored
  // and flushed.
  void onDeactivate() override;

  // The stored form of each waiting event, in order.
  const std::deque<std::string>& waitingTokens() const { return waitingQueue; }

 private:
  void sendLoop();
  std::vector<std::string> readList(std::string_view key) const;

  std::deque<std::string> waitingQueue;
  std::optional<std::string> currentSendingEvent;
  std::vector<std::string> sentUniqueEventList;
  std::vector<std::string> sentUniqueStageEventList;
};
