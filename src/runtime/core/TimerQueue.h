// One-shot and repeating timers in milliseconds of the monotonic clock. Timers fire in order of
// their due time, and in the order they were set when due together. The frame loop fires them;
// nothing here runs on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "runtime/core/Tracked.h"

namespace rt {

using TimerId = std::uint64_t;

class TimerQueue {
 public:
  // intervalMs 0 makes a one-shot timer. The callback of a destroyed owner is never called.
  TimerId schedule(std::int64_t dueMs, std::int64_t intervalMs, std::function<void()> fn,
                   const Tracked* owner = nullptr);
  bool cancel(TimerId id);
  bool pending(TimerId id) const { return timers_.count(id) != 0; }
  std::optional<std::int64_t> nextDue() const;
  // Fires the earliest timer due at or before `nowMs`; answers false when none is due.
  bool fireNext(std::int64_t nowMs);
  std::size_t size() const { return timers_.size(); }
  void clear();

 private:
  struct Entry {
    std::int64_t due;
    std::int64_t interval;
    std::function<void()> fn;
    OwnerRef owner;
  };
  std::map<TimerId, Entry> timers_;
  std::set<std::pair<std::int64_t, TimerId>> order_;
  TimerId nextId_ = 0;
};

}  // namespace rt
