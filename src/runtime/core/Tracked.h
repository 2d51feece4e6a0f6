// Base of anything that owns listeners, timers or pollers: its lifetime token lets the runtime
// skip the callbacks of an owner that has been destroyed, even in the middle of a dispatch.
#pragma once

#include <memory>

namespace rt {

class Tracked {
 public:
  Tracked() : life_(std::make_shared<char>(0)) {}
  // A copy is a new owner with a life of its own.
  Tracked(const Tracked&) : life_(std::make_shared<char>(0)) {}
  Tracked& operator=(const Tracked&) { return *this; }
  virtual ~Tracked() = default;

  std::weak_ptr<void> lifeToken() const { return life_; }

 private:
  std::shared_ptr<char> life_;
};

// A weak view of an owner: alive while the owner is (an absent owner is always alive).
class OwnerRef {
 public:
  OwnerRef() = default;
  explicit OwnerRef(const Tracked* owner)
      : owner_(owner), token_(owner ? owner->lifeToken() : std::weak_ptr<void>()) {}
  bool alive() const { return owner_ == nullptr || !token_.expired(); }
  const Tracked* get() const { return owner_; }

 private:
  const Tracked* owner_ = nullptr;
  std::weak_ptr<void> token_;
};

}  // namespace rt
