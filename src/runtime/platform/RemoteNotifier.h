// The phone's remote-notification facility: which notification styles the device takes, a
// subscription with options (by default every style it takes), and the notices that follow it:
// "token" (the device token, as text), "notification" (a push that arrived, as text) and
// "status" (a change of the permission or a failure, as text). Notices arrive on a later pump of
// the frame loop, as on a phone.
//
// The desktop has no such facility: no stand-in is registered, the list of styles is empty and a
// subscription does nothing. Tests register a stand-in (RemoteNotifierStandIn) that plays the
// system's part.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/Event.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/platform/NoticeQueue.h"

namespace rt {

namespace events {
inline constexpr std::string_view REMOTE_TOKEN = "token";
inline constexpr std::string_view REMOTE_NOTIFICATION = "notification";
inline constexpr std::string_view REMOTE_STATUS = "status";
}  // namespace events

class RemoteNotificationEvent : public Event {
 public:
  RemoteNotificationEvent(std::string_view type, std::string data) : Event(std::string(type)), data_(std::move(data)) {}
  const std::string& data() const { return data_; }

 private:
  std::string data_;
};

struct RemoteNotifierSubscribeOptions {
  // Empty: every style the device supports.
  std::vector<std::string> notificationStyles;
};

class RemoteNotifier;

// The system's side of the facility.
class RemoteNotifierStandIn {
 public:
  virtual ~RemoteNotifierStandIn() = default;
  virtual std::vector<std::string> supportedNotificationStyles() const = 0;
  // A subscription was asked for; the stand-in answers through notifier.queueNotice().
  virtual void subscribe(RemoteNotifier& notifier, const RemoteNotifierSubscribeOptions& options) = 0;
};

class RemoteNotifier : public EventDispatcher {
 public:
  // The facility's stand-in for the process (none on the desktop); replaces an earlier one.
  static void registerStandIn(std::shared_ptr<RemoteNotifierStandIn> standIn);
  static void clearStandIn();
  // "alert", "badge", "sound" ...; empty without a facility.
  static std::vector<std::string> supportedNotificationStyles();

  RemoteNotifier();
  ~RemoteNotifier() override = default;

  // Does nothing without a facility.
  void subscribe(const RemoteNotifierSubscribeOptions& options = {});

  // For stand-ins: a notice delivered on a later pump, in order.
  void queueNotice(std::string_view type, std::string data);

 private:
  NoticeQueue queued_;
};

}  // namespace rt
