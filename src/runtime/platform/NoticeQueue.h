// The notices a stand-in queues for its dispatcher (two texts each: a status code and its level,
// a notice type and its data), handed on in order on a later pump of the frame loop, as a phone's
// native side delivers them. One pump hands on only what was queued before it: notices that the
// listeners queue wait for the next pump. A listener may destroy the owner, and the queue with it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "runtime/core/Tracked.h"
#include "runtime/platform/PollerRegistration.h"

namespace rt {

class NoticeQueue {
 public:
  using Deliver = std::function<void(std::string first, std::string second)>;

  // `owner` holds the queue; `deliver` dispatches one notice.
  NoticeQueue(const Tracked& owner, Deliver deliver) : owner_(owner), deliver_(std::move(deliver)) {}
  NoticeQueue(const NoticeQueue&) = delete;
  NoticeQueue& operator=(const NoticeQueue&) = delete;

  void push(std::string first, std::string second);
  // Forgets what has not been handed on.
  void clear();

 private:
  void deliverQueued();

  const Tracked& owner_;
  Deliver deliver_;
  std::deque<std::pair<std::string, std::string>> queue_;
  PollerRegistration poller_;
};

}  // namespace rt
