#include "services/MyPushNotifications.h"

#include <filesystem>
#include <system_error>

#include "framework/quillkit/Device.h"
#include "runtime/platform/Directories.h"

MyPushNotifications::MyPushNotifications(bool enableDebugLog, IFLogger* logger)
    : SystemBaseClass("MyPushNotifications", enableDebugLog, logger) {
  isSupportedPlatform = Device::isIos() || Device::isAndroid();
  std::error_code ec;
  const bool dev = std::filesystem::exists(rt::Directories::install() / "dev.env", ec);
  pushEnvironment = dev ? "development" : "production";
  logDebug("MyPushNotifications() @ supported: " + std::string(isSupportedPlatform ? "true" : "false") +
           ", environment: " + pushEnvironment);
}

void MyPushNotifications::initialize(bool, bool) {
  logInfo("initialize() @ MyPushNotifications によるプッシュ通知は封印中のためスキップ。");
}

void MyPushNotifications::checkAuthStatusUpdate() {
  // Only an initialised service reads the permission again; this game never initialises it.
  if (!initialized) return;
}
