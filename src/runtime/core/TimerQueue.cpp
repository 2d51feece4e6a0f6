/*
 * Stores each timer twice: timers_ holds it by id, order_ sorts (due, id) pairs. Both must change
 * together, and an entry's `due` must match its pair, or cancel() would leave the pair behind. Ids
 * only grow, which settles ties.
 */
#include "runtime/core/TimerQueue.h"

#include <exception>
#include <string>

#include "runtime/core/Trace.h"

namespace rt {

TimerId TimerQueue::schedule(std::int64_t dueMs, std::int64_t intervalMs, std::function<void()> fn,
                             const Tracked* owner) {
  const TimerId id = ++nextId_;
  timers_.emplace(id, Entry{dueMs, intervalMs < 0 ? 0 : intervalMs, std::move(fn), OwnerRef(owner)});
  order_.emplace(dueMs, id);
  return id;
}

bool TimerQueue::cancel(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  order_.erase({it->second.due, id});
  timers_.erase(it);
  return true;
}

std::optional<std::int64_t> TimerQueue::nextDue() const {
  if (order_.empty()) return std::nullopt;
  return order_.begin()->first;
}

bool TimerQueue::fireNext(std::int64_t nowMs) {
  while (!order_.empty() && order_.begin()->first <= nowMs) {
    const auto [due, id] = *order_.begin();
    order_.erase(order_.begin());
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;
    // A dead owner's timer is dropped, and the search goes on to the next one due.
    if (!it->second.owner.alive()) {
      timers_.erase(it);
      continue;
    }
    std::function<void()> fn;
    if (it->second.interval > 0) {
      // Repeat from the due time; a timer far behind does not fire in a burst.
      std::int64_t next = due + it->second.interval;
      // With due 100, interval 50 and now 260, 150 has passed, so the next pass is at 310.
      if (next <= nowMs) next = nowMs + it->second.interval;
      it->second.due = next;
      order_.emplace(next, id);
      // A copy, since the callback may cancel its own timer and destroy the entry.
      fn = it->second.fn;
    } else {
      fn = std::move(it->second.fn);
      timers_.erase(it);
    }
    try {
      // The queue is already updated, so the callback may schedule, cancel or clear; a throw still
      // counts as fired.
      fn();
    } catch (const std::exception& e) {
      trace(std::string("[runtime] <ERROR> uncaught exception in a timer @ ") + e.what());
    } catch (...) {
      trace("[runtime] <ERROR> uncaught exception in a timer");
    }
    return true;
  }
  return false;
}

void TimerQueue::clear() {
  timers_.clear();
  order_.clear();
}

}  // namespace rt
