/*
 * Queues text pairs and hands them to `deliver_` from a poller, which runs until the queue is
 * empty.
 */
#include "runtime/platform/NoticeQueue.h"

#include <memory>

namespace rt {

void NoticeQueue::push(std::string first, std::string second) {
  queue_.emplace_back(std::move(first), std::move(second));
  poller_.start([this] { deliverQueued(); }, &owner_);
}

void NoticeQueue::clear() {
  queue_.clear();
  poller_.stop();
}

void NoticeQueue::deliverQueued() {
  // With 3 notices queued and a listener adding one, 3 go out now; the empty check covers a
  // listener calling clear().
  std::size_t n = queue_.size();
  const std::weak_ptr<void> life = owner_.lifeToken();
  while (n-- > 0 && !queue_.empty()) {
    auto [first, second] = std::move(queue_.front());
    queue_.pop_front();
    deliver_(std::move(first), std::move(second));
    if (life.expired()) return;  // a listener destroyed the owner, and this queue with it
  }
  if (queue_.empty()) poller_.stop();
}

}  // namespace rt
