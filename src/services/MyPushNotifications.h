// Push notifications (`pushNotification` of MainShori). This game keeps push notifications through
// this service sealed: initialize and register only say so, register answers "nothing registered"
// at once, and the service stays uninitialised, so its resumption check does nothing. The iOS
// subscription itself is VkPushIOS's, made by the opt-in chain.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/SystemBaseClass.h"

class MyPushNotifications : public SystemBaseClass {
 public:
  static constexpr std::string_view EXTENSION_ID = "jp.quillmoss.PushNotifications";

  explicit MyPushNotifications(bool enableDebugLog = false, IFLogger* logger = nullptr);

  void initialize(bool notificationsWhenActive = false, bool sandboxMode = false);
  // Calls back with false (nothing registered) before it returns.
  void register_(const std::function<void(bool success)>& authCompletionCallback);
  // At every resumption; nothing while uninitialised.
  void checkAuthStatusUpdate();

  bool isInitialized() const { return initialized; }

 private:
  bool initialized = false;
};
