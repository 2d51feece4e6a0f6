/*
 * Ties a frame-loop poller to a token owned by the poller's own function, so the token's expiry
 * tells that the step is gone.
 */
#include "runtime/platform/PollerRegistration.h"

#include "runtime/core/Runtime.h"

namespace rt {

void PollerRegistration::start(std::function<void()> fn, const Tracked* owner) {
  if (active()) return;
  auto token = std::make_shared<char>(0);
  alive_ = token;
  id_ = Runtime::get().loop().addPoller([token, fn = std::move(fn)] { fn(); }, owner);
}

void PollerRegistration::stop() {
  // After a loop is gone, id_ means nothing on the current one, so it is used only while the token
  // lives.
  if (active()) Runtime::get().loop().remove(id_);
  alive_.reset();
  id_ = 0;
}

}  // namespace rt
