/*
 * Records device support when built and turns each request into a log line. register_() still
 * answers its caller, so a chain that waits for the answer, such as MyOptIn's, can go on.
 */
#include "services/MyPushNotifications.h"

#include "runtime/platform/ExtensionContext.h"
#include "services/ExtensionVersion.h"

MyPushNotifications::MyPushNotifications(bool enableDebugLog, IFLogger* logger)
    : SystemBaseClass("MyPushNotifications", enableDebugLog, logger) {
  logInfo("MyPushNotifications() @ extension: " + extensionVersion(EXTENSION_ID));
  isSupportedPlatform = rt::ExtensionContext::isSupported(EXTENSION_ID);
  if (!isSupportedPlatform) logWarning("この端末はサポートされていません。");
}

void MyPushNotifications::initialize(bool, bool) {
  logInfo("initialize() @ MyPushNotifications によるプッシュ通知は封印中のためスキップ。");
}

void MyPushNotifications::register_(const std::function<void(bool success)>& authCompletionCallback) {
  logInfo("register() @ MyPushNotifications によるプッシュ通知は封印中のためスキップ。");
  // This runs on the caller's stack, so the caller must have set whatever its callback uses before
  // calling register_().
  if (authCompletionCallback) authCompletionCallback(false);
}

void MyPushNotifications::checkAuthStatusUpdate() {
  // Only an initialised service reads the permission again; this game never initialises it.
  if (!initialized) {
    logDebug("checkAuthStatusUpdate() @ 初期化されていません。");
    return;
  }
}
