#include "runtime/platform/RemoteNotifier.h"

namespace rt {

namespace {

std::shared_ptr<RemoteNotifierStandIn>& standInSlot() {
  static std::shared_ptr<RemoteNotifierStandIn> slot;
  return slot;
}

}  // namespace

RemoteNotifier::RemoteNotifier()
    : queued_(*this, [this](std::string type, std::string data) {
        dispatchEvent(RemoteNotificationEvent(type, std::move(data)));
      }) {}

void RemoteNotifier::registerStandIn(std::shared_ptr<RemoteNotifierStandIn> standIn) { standInSlot() = std::move(standIn); }

void RemoteNotifier::clearStandIn() { standInSlot().reset(); }

std::vector<std::string> RemoteNotifier::supportedNotificationStyles() {
  const auto& standIn = standInSlot();
  return standIn ? standIn->supportedNotificationStyles() : std::vector<std::string>{};
}

void RemoteNotifier::subscribe(const RemoteNotifierSubscribeOptions& options) {
  // Held for the call: a stand-in may be cleared from inside its own subscribe.
  const std::shared_ptr<RemoteNotifierStandIn> standIn = standInSlot();
  if (!standIn) return;
  RemoteNotifierSubscribeOptions chosen = options;
  if (chosen.notificationStyles.empty()) chosen.notificationStyles = standIn->supportedNotificationStyles();
  standIn->subscribe(*this, chosen);
}

void RemoteNotifier::queueNotice(std::string_view type, std::string data) { queued_.push(std::string(type), std::move(data)); }

}  // namespace rt
