/*
 * Keeps each dispatcher's listeners in a priority-sorted list of shared records and runs events
 * through them. An ordinary event walks a chain of ancestors fixed before the first listener runs,
 * and each dispatcher on it calls a snapshot of its matching records. Frame events skip that path:
 * their records are also entered in one process-wide list, which broadcast walks in subscription
 * order, whatever the priority. Listeners may add, remove or destroy things while either walk is
 * under way, so removal first sets a flag on the record, which both walks test before each call.
 */
#include "runtime/core/EventDispatcher.h"

#include <algorithm>
#include <exception>

#include "runtime/core/Trace.h"

namespace rt {

namespace {

// Ids start at 1 and are shared by all dispatchers, so an id from one dispatcher never matches a
// listener of another.
ListenerId nextListenerId() {
  static ListenerId next = 0;
  return ++next;
}

}  // namespace

// The enterFrame subscribers of every dispatcher, in subscription order.
struct FrameBroadcast {
  // The list owns nothing: the raw dispatcher pointer may be used only after dispatcherLife is
  // found unexpired.
  struct Entry {
    EventDispatcher* dispatcher;
    std::weak_ptr<void> dispatcherLife;
    std::weak_ptr<EventDispatcher::Record> record;
  };
  std::vector<Entry> entries;
  // Set when an entry may have died. Entries are not erased on the spot, because a broadcast may
  // be walking the list by index.
  bool dirty = false;

  static FrameBroadcast& get() {
    static FrameBroadcast b;
    return b;
  }
  void compact() {
    std::erase_if(entries, [](const Entry& e) {
      auto r = e.record.lock();
      return !r || r->removed || e.dispatcherLife.expired();
    });
    dirty = false;
  }
};

// Both walks call handlers through here, so an exception ends only the listener that threw it and
// the remaining ones still run.
void EventDispatcher::callOne(EventDispatcher& d, Record& r, Event& event) {
  event.currentTarget_ = &d;
  try {
    r.handler(event);
  } catch (const std::exception& e) {
    trace(std::string("[runtime] <ERROR> uncaught exception in a \"") + event.type() + "\" listener @ " + e.what());
  } catch (...) {
    trace(std::string("[runtime] <ERROR> uncaught exception in a \"") + event.type() + "\" listener");
  }
}

EventDispatcher::~EventDispatcher() {
  // A walk in progress may still hold some of these records; the flag keeps it from calling them
  // after the dispatcher is gone.
  for (auto& r : records_) r->removed = true;
  FrameBroadcast::get().dirty = true;
}

ListenerId EventDispatcher::addEventListener(std::string_view type, Handler handler, int priority,
                                             const Tracked* owner, bool useCapture) {
  auto rec = std::make_shared<Record>(
      Record{nextListenerId(), std::string(type), std::move(handler), priority, useCapture, OwnerRef(owner)});
  // Keep the list sorted: after every listener of the same or a higher priority.
  auto at = std::find_if(records_.begin(), records_.end(),
                         [priority](const std::shared_ptr<Record>& r) { return r->priority < priority; });
  // With priorities 5, 0, 0 in the list, a new 3 goes before the first 0 and a new 0 goes to the
  // end.
  records_.insert(at, rec);
  if (isBroadcast(type)) {
    FrameBroadcast::get().entries.push_back({this, lifeToken(), rec});
  }
  return rec->id;
}

// Marks the record but leaves records_ alone; the callers erase it there. The mark has to come
// first, since a running snapshot may keep the record alive after the erase.
void EventDispatcher::unlink(Record& r) {
  r.removed = true;
  if (isBroadcast(r.type)) FrameBroadcast::get().dirty = true;
}

bool EventDispatcher::removeEventListener(ListenerId id) {
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if ((*it)->id == id) {
      unlink(**it);
      records_.erase(it);
      return true;
    }
  }
  return false;
}

void EventDispatcher::removeEventListeners(std::string_view type, const Tracked* owner) {
  std::erase_if(records_, [&](const std::shared_ptr<Record>& r) {
    if ((type.empty() || r->type == type) && r->owner.get() == owner) {
      unlink(*r);
      return true;
    }
    return false;
  });
}

void EventDispatcher::removeAllEventListeners() {
  for (auto& r : records_) unlink(*r);
  records_.clear();
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
  return std::any_of(records_.begin(), records_.end(), [&](const std::shared_ptr<Record>& r) {
    return r->type == type && r->owner.alive();
  });
}

void EventDispatcher::invoke(Event& event, bool capturePhase) {
  // Snapshot: listeners added now wait for the next dispatch.
  std::vector<std::shared_ptr<Record>> snapshot;
  for (const auto& r : records_) {
    if (r->type == event.type() && r->useCapture == capturePhase) snapshot.push_back(r);
  }
  // Taken before any handler runs, because the member records_ and even "this" may be gone once
  // one returns.
  const std::weak_ptr<void> self = lifeToken();
  for (const auto& r : snapshot) {
    if (self.expired()) return;  // a listener destroyed this dispatcher
    if (r->removed) continue;
    if (!r->owner.alive()) {
      // Erasing from records_ is harmless here, as the loop walks the snapshot, which also keeps r
      // alive.
      removeEventListener(r->id);
      continue;
    }
    callOne(*this, *r, event);
    if (event.isImmediatePropagationStopped()) return;
  }
}

bool EventDispatcher::dispatchEvent(Event& event) {
  event.target_ = this;
  event.stopped_ = event.stoppedNow_ = false;

  // The ancestors, nearest first, with their lifetimes so that a listener may destroy one.
  std::vector<std::pair<EventDispatcher*, std::weak_ptr<void>>> chain;
  // The walk stops before the kept-out ancestor, so neither it nor anything above it enters the
  // chain.
  for (EventDispatcher* p = eventParent(); p && p != event.keptOutOf_; p = p->eventParent()) {
    chain.emplace_back(p, p->lifeToken());
    if (chain.size() > 10000) break;  // a cycle would be a bug elsewhere; never loop forever
  }

  event.phase_ = EventPhase::Capturing;
  // The chain is nearest first, so reversing it captures from the root down. The target is not in
  // the chain, so its own capture listeners are not called.
  for (auto it = chain.rbegin(); it != chain.rend() && !event.isPropagationStopped(); ++it) {
    if (!it->second.expired()) it->first->invoke(event, true);
  }
  if (!event.isPropagationStopped()) {
    event.phase_ = EventPhase::AtTarget;
    invoke(event, false);
  }
  if (event.bubbles()) {
    event.phase_ = EventPhase::Bubbling;
    for (auto& [p, life] : chain) {
      if (event.isPropagationStopped()) break;
      if (!life.expired()) p->invoke(event, false);
    }
  }
  event.phase_ = EventPhase::None;
  event.currentTarget_ = nullptr;
  return !event.isDefaultPrevented();
}

bool EventDispatcher::isBroadcast(std::string_view type) {
  return type == events::ENTER_FRAME || type == events::EXIT_FRAME;
}

void EventDispatcher::broadcastEnterFrame() { broadcast(events::ENTER_FRAME); }
void EventDispatcher::broadcastExitFrame() { broadcast(events::EXIT_FRAME); }

void EventDispatcher::broadcast(std::string_view type) {
  auto& b = FrameBroadcast::get();
  if (b.dirty) b.compact();
  const std::size_t n = b.entries.size();  // subscriptions made during the walk wait a frame
  // The size is tested again on each pass because a handler may start a nested broadcast that
  // compacts the list and leaves it shorter than n.
  for (std::size_t i = 0; i < n && i < b.entries.size(); ++i) {
    // A copy, not a reference: a handler that subscribes can make the vector reallocate.
    const auto e = b.entries[i];
    if (e.dispatcherLife.expired()) continue;
    auto r = e.record.lock();
    // enterFrame and exitFrame records share the one list, so the type is checked here.
    if (!r || r->removed || r->type != type) continue;
    if (!r->owner.alive()) {
      e.dispatcher->removeEventListener(r->id);
      continue;
    }
    // Each listener gets a fresh event, so stopping propagation in one has no effect on the
    // others.
    Event ev{std::string(type)};
    ev.target_ = e.dispatcher;
    ev.phase_ = EventPhase::AtTarget;
    callOne(*e.dispatcher, *r, ev);
  }
  if (b.dirty) b.compact();
}

std::size_t EventDispatcher::enterFrameSubscriberCount() {
  // Counted in place: compacting here could shift the entries under a broadcast that is walking.
  const auto& b = FrameBroadcast::get();
  return static_cast<std::size_t>(std::count_if(b.entries.begin(), b.entries.end(), [](const FrameBroadcast::Entry& e) {
    auto r = e.record.lock();
    return r && !r->removed && !e.dispatcherLife.expired() && r->type == events::ENTER_FRAME;
  }));
}

}  // namespace rt
