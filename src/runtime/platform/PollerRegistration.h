// A poller on the runtime's frame loop that its holder can switch on and off. It survives a reset
// of the runtime: the frame loop it was added to may be gone (and a new one built at the same
// address), so a registration checks whether its step still lives before removing it, and start()
// adds the poller again on the loop of the moment.
#pragma once

#include <functional>
#include <memory>

#include "runtime/core/FrameLoop.h"
#include "runtime/core/Tracked.h"

namespace rt {

class PollerRegistration {
 public:
  PollerRegistration() = default;
  PollerRegistration(const PollerRegistration&) = delete;
  PollerRegistration& operator=(const PollerRegistration&) = delete;
  ~PollerRegistration() { stop(); }

  // Runs `fn` on every pump of the current frame loop until stop(); does nothing while the poller
  // is already registered on a live loop. `owner`, when given, ends the poller with its life.
  void start(std::function<void()> fn, const Tracked* owner = nullptr);
  void stop();
  // True while the poller sits on a frame loop that still exists.
  bool active() const { return !alive_.expired(); }

 private:
  std::weak_ptr<char> alive_;  // the token lives inside the step's function, so it dies with the loop
  StepId id_ = 0;
};

}  // namespace rt
