#include "services/MyNotifications.h"

#include <exception>
#include <string>

#include "runtime/platform/ExtensionContext.h"

MyNotifications::MyNotifications(bool enableDebugLog) : SystemBaseClass("MyNotifications", enableDebugLog) {
  std::string version = "ERROR";
  try {
    version = rt::ExtensionContext::descriptorVersion(EXTENSION_ID);
  } catch (const std::exception&) {
  }
  logInfo("MyNotifications() @ extension: " + version);
  isSupportedPlatform = rt::ExtensionContext::isSupported(EXTENSION_ID);
  if (!isSupportedPlatform) logInfo("この端末はサポートされていません。");
}

void MyNotifications::cancelReservedNotifications() {
  if (!_useNotification || !isSupportedPlatform) {
    logDebug("cancelReservedNotifications() @ 通知機能が有効化されていません。");
    return;
  }
}

void MyNotifications::dispose() { exit(); }
