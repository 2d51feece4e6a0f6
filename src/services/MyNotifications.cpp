/*
 * Logs the extension's version and records whether the device supports it, but does no
 * notification work.
 */
#include "services/MyNotifications.h"

#include <string>

#include "runtime/platform/ExtensionContext.h"
#include "services/ExtensionVersion.h"

MyNotifications::MyNotifications(bool enableDebugLog) : SystemBaseClass("MyNotifications", enableDebugLog) {
  logInfo("MyNotifications() @ extension: " + extensionVersion(EXTENSION_ID));
  isSupportedPlatform = rt::ExtensionContext::isSupported(EXTENSION_ID);
  if (!isSupportedPlatform) logInfo("この端末はサポートされていません。");
}

void MyNotifications::cancelReservedNotifications() {
  // Nothing in this class sets _useNotification, so each call leaves here after a debug line.
  if (!_useNotification || !isSupportedPlatform) {
    logDebug("cancelReservedNotifications() @ 通知機能が有効化されていません。");
    return;
  }
}

void MyNotifications::dispose() { exit(); }
