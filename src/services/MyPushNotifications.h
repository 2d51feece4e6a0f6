// Push notifications (`pushNotification` of MainShori). This game keeps push notifications sealed:
// initialize only says so, and the service stays uninitialised, so its resumption check does
// nothing. It notes whether the device could take pushes and which push environment the
// installation belongs to.
#pragma once

#include <string>
#include <string_view>

#include "framework/SystemBaseClass.h"

class MyPushNotifications : public SystemBaseClass {
 public:
  explicit MyPushNotifications(bool enableDebugLog = false, IFLogger* logger = nullptr);

  void initialize(bool a = false, bool b = false);
  // At every resumption; nothing while uninitialised.
  void checkAuthStatusUpdate();

  bool isInitialized() const { return initialized; }
  // "development" when the install directory holds "dev.env", else "production".
  const std::string& environment() const { return pushEnvironment; }

 private:
  bool initialized = false;
  std::string pushEnvironment;
};
