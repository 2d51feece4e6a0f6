/*
 * Exercises listener order, changes made while a dispatch is running, owner lifetime, the capture
 * and bubble path, and the frame broadcast. Listeners append letters to a string, so one
 * comparison shows both who ran and in what order. Frame subscribers are kept across dispatchers,
 * which is why the broadcast tests remove their listeners and check the subscriber count.
 */
#include "runtime/core/EventDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/core/Trace.h"

namespace rt {
namespace {

struct Owner : Tracked {};

TEST(EventDispatcher, PrioritiesHigherFirstThenInOrderAdded) {
  EventDispatcher d;
  std::string order;
  d.addEventListener("x", [&](Event&) { order += "a"; }, 0);
  d.addEventListener("x", [&](Event&) { order += "b"; }, 999999);
  d.addEventListener("x", [&](Event&) { order += "c"; }, -999999);
  d.addEventListener("x", [&](Event&) { order += "d"; }, 0);
  d.addEventListener("x", [&](Event&) { order += "e"; }, 99);
  d.dispatchEvent(Event("x"));
  // 999999, then 99, then the two at 0 in the order added, then -999999.
  EXPECT_EQ(order, "beadc");
}

TEST(EventDispatcher, ChangesDuringADispatch) {
  EventDispatcher d;
  std::string order;
  // Declared before the first listener because that lambda captures it by reference; it gets its
  // real id only when the second listener is added.
  ListenerId second = 0;
  d.addEventListener("x", [&](Event&) {
    order += "1";
    d.removeEventListener(second);                            // removed before its turn: not called
    d.addEventListener("x", [&](Event&) { order += "N"; });   // added now: waits for the next dispatch
  });
  second = d.addEventListener("x", [&](Event&) { order += "2"; });
  d.addEventListener("x", [&](Event&) { order += "3"; });
  d.dispatchEvent(Event("x"));
  EXPECT_EQ(order, "13");
  order.clear();
  // Runs 1, 3 and the first N, while listener 1 adds another N that has to wait.
  d.dispatchEvent(Event("x"));
  EXPECT_EQ(order, "13N");  // the listener added by this dispatch waits again
}

TEST(EventDispatcher, NestedDispatchAndThrowingListeners) {
  TraceCapture trace;
  EventDispatcher d;
  std::string order;
  d.addEventListener("outer", [&](Event&) {
    order += "o";
    d.dispatchEvent(Event("inner"));
    order += "O";
  });
  d.addEventListener("inner", [&](Event&) { throw std::runtime_error("boom"); });
  d.addEventListener("inner", [&](Event&) { order += "i"; });
  d.dispatchEvent(Event("outer"));
  // The inner dispatch finishes inside the outer listener. Its throwing listener stops neither "i"
  // nor the rest of the outer one.
  EXPECT_EQ(order, "oiO");
  EXPECT_TRUE(trace.contains("boom"));
}

TEST(EventDispatcher, DestroyedOwnersAreNeverCalled) {
  EventDispatcher d;
  int calls = 0;
  auto a = std::make_unique<Owner>();
  auto b = std::make_unique<Owner>();
  Owner* bRaw = b.get();
  // Priority 10 puts this ahead of b's listener, so b is gone by the time its turn comes.
  d.addEventListener("x", [&](Event&) { b.reset(); }, 10, a.get());  // destroys b mid-dispatch
  d.addEventListener("x", [&](Event&) { ++calls; }, 0, bRaw);
  d.dispatchEvent(Event("x"));
  EXPECT_EQ(calls, 0);
  // With a destroyed as well, no listener has a living owner, and the type must count as having
  // none.
  a.reset();
  d.dispatchEvent(Event("x"));
  EXPECT_FALSE(d.hasEventListener("x"));
}

TEST(EventDispatcher, RemoveByOwnerAndType) {
  EventDispatcher d;
  Owner o1, o2;
  int n = 0;
  d.addEventListener("x", [&](Event&) { n += 1; }, 0, &o1);
  d.addEventListener("y", [&](Event&) { n += 10; }, 0, &o1);
  d.addEventListener("x", [&](Event&) { n += 100; }, 0, &o2);
  d.removeEventListeners("x", &o1);
  d.dispatchEvent(Event("x"));
  d.dispatchEvent(Event("y"));
  // The "x" dispatch reaches just o2 and adds 100; o1 still has its "y" listener, which adds 10.
  EXPECT_EQ(n, 110);
  d.removeEventListeners("", &o1);
  d.dispatchEvent(Event("y"));
  EXPECT_EQ(n, 110);
}

// A dispatcher with a parent, as display objects are.
struct Node : EventDispatcher {
  Node* parent = nullptr;
  // Gives the dispatcher its route: leaf, mid, root, ending at the null parent.
  EventDispatcher* eventParent() const override { return parent; }
};

TEST(EventDispatcher, CaptureTargetAndBubblePhases) {
  Node root, mid, leaf;
  mid.parent = &root;
  leaf.parent = &mid;
  std::string order;
  // The final true registers for the capture phase, which runs from the root down before the
  // target's own listeners. target() stays the leaf throughout, while currentTarget() changes with
  // the node being visited.
  root.addEventListener("tap", [&](Event& e) { order += "Rc"; EXPECT_EQ(e.target(), &leaf); }, 0, nullptr, true);
  mid.addEventListener("tap", [&](Event&) { order += "Mc"; }, 0, nullptr, true);
  leaf.addEventListener("tap", [&](Event& e) { order += "L"; EXPECT_EQ(e.currentTarget(), &leaf); });
  mid.addEventListener("tap", [&](Event& e) { order += "M"; EXPECT_EQ(e.currentTarget(), &mid); });
  root.addEventListener("tap", [&](Event&) { order += "R"; });
  leaf.dispatchEvent(Event("tap", true));
  EXPECT_EQ(order, "RcMcLMR");

  order.clear();
  leaf.dispatchEvent(Event("tap", false));  // not bubbling: capture and target only
  EXPECT_EQ(order, "RcMcL");

  order.clear();
  mid.addEventListener("tap", [&](Event& e) { e.stopPropagation(); }, -1);
  leaf.dispatchEvent(Event("tap", true));
  EXPECT_EQ(order, "RcMcLM");  // the rest of mid's listeners run, root's do not
}

TEST(EventDispatcher, EnterFrameReachesEverySubscriberInSubscriptionOrder) {
  std::string order;
  // Held by pointer so it can be destroyed between the broadcasts below.
  auto a = std::make_unique<EventDispatcher>();
  EventDispatcher b;  // never on any display list
  a->addEventListener(events::ENTER_FRAME, [&](Event&) { order += "a"; });
  b.addEventListener(events::ENTER_FRAME, [&](Event& e) {
    order += "b";
    EXPECT_EQ(e.target(), &b);
  });
  a->addEventListener(events::ENTER_FRAME, [&](Event&) { order += "A"; });
  EventDispatcher::broadcastEnterFrame();
  // Order follows each subscription, not each dispatcher: a's second listener runs after b's.
  EXPECT_EQ(order, "abA");

  order.clear();
  a.reset();
  ListenerId late = 0;
  // Removes itself while running, so it appears in the first of the two broadcasts and not in the
  // second: "bL", then "b".
  late = b.addEventListener(events::ENTER_FRAME, [&](Event&) {
    order += "L";
    b.removeEventListener(late);
  });
  EventDispatcher::broadcastEnterFrame();
  EventDispatcher::broadcastEnterFrame();
  EXPECT_EQ(order, "bLb");
  b.removeAllEventListeners();
  // Zero also shows that destroying a ended its subscriptions.
  EXPECT_EQ(EventDispatcher::enterFrameSubscriberCount(), 0u);
}

// A frame handler may ask for the count (the debug monitor does) after an earlier subscriber went:
// the subscribers after it still get this frame.
TEST(EventDispatcher, CountingSubscribersDuringABroadcastSkipsNoOne) {
  std::string order;
  auto gone = std::make_unique<EventDispatcher>();
  EventDispatcher monitor, last;
  gone->addEventListener(events::ENTER_FRAME, [&](Event&) { order += "g"; });
  monitor.addEventListener(events::ENTER_FRAME, [&](Event&) {
    order += "m";
    // Destroys a subscriber that has already run in this broadcast. The count must drop to 2 at
    // once, yet dropping its entry must not shift the running broadcast past last.
    gone.reset();
    EXPECT_EQ(EventDispatcher::enterFrameSubscriberCount(), 2u);
  });
  last.addEventListener(events::ENTER_FRAME, [&](Event&) { order += "l"; });
  EventDispatcher::broadcastEnterFrame();
  EXPECT_EQ(order, "gml");
  monitor.removeAllEventListeners();
  last.removeAllEventListeners();
}

}  // namespace
}  // namespace rt
