// Listener lists with priorities, and the dispatch of events through them.
//
// Order and safety rules:
//  - listeners run by priority, higher first (negative allowed), equal priorities in the order added;
//  - a listener added during a dispatch is not called by that dispatch; one removed during a
//    dispatch is not called any more, not even by that dispatch;
//  - a listener whose owner has been destroyed is never called (and is dropped);
//  - dispatch may nest (a listener may dispatch again);
//  - an exception thrown by a listener is written to the trace and the dispatch goes on.
//
// Bubbling: a dispatcher that has a parent (display objects) answers it from eventParent(); an
// event then runs a capture phase from the root down, the target, and, when it bubbles, the
// ancestors up to the root.
//
// "enterFrame" and "exitFrame" are broadcasts: every dispatcher with such a listener receives the
// event once per frame, whether or not it is on the display list, in the order the listeners were
// added. exitFrame comes after every enterFrame handler of the frame, just before drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Event.h"
#include "runtime/core/Tracked.h"

namespace rt {

using ListenerId = std::uint64_t;
using Handler = std::function<void(Event&)>;

class EventDispatcher : public Tracked {
 public:
  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  ~EventDispatcher() override;

  ListenerId addEventListener(std::string_view type, Handler handler, int priority = 0,
                              const Tracked* owner = nullptr, bool useCapture = false);
  bool removeEventListener(ListenerId id);
  // Removes every listener of `owner` for `type` (any type when `type` is empty).
  void removeEventListeners(std::string_view type, const Tracked* owner);
  void removeAllEventListeners();
  bool hasEventListener(std::string_view type) const;

  // Answers false when a listener prevented the default action of a cancelable event.
  bool dispatchEvent(Event& event);
  bool dispatchEvent(Event&& event) { return dispatchEvent(event); }

  // The dispatcher that an event bubbles to next; none by default.
  virtual EventDispatcher* eventParent() const { return nullptr; }

  // Sends one enterFrame (exitFrame) event to every subscriber (called by the frame loop).
  static void broadcastEnterFrame();
  static void broadcastExitFrame();
  // Number of live enterFrame subscriptions (for tests and the debug monitor).
  static std::size_t enterFrameSubscriberCount();

 private:
  struct Record {
    ListenerId id;
    std::string type;
    Handler handler;
    int priority;
    bool useCapture;
    OwnerRef owner;
    bool removed = false;
  };
  void invoke(Event& event, bool capturePhase);
  static bool isBroadcast(std::string_view type);
  static void broadcast(std::string_view type);
  void unlink(Record& r);
  static void callOne(EventDispatcher& d, Record& r, Event& event);
  std::vector<std::shared_ptr<Record>> records_;
  friend struct FrameBroadcast;
};

}  // namespace rt
