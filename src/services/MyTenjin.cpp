#include "services/MyTenjin.h"

#include <exception>

#include "framework/quillkit/Device.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionError.h"
#include "services/ExtensionVersion.h"

MyTenjin::MyTenjin(bool enableDebugLog) : SystemBaseClass("MyTenjin", enableDebugLog) {
  logInfo("MyTenjin() @ VERSION: " + std::string(VERSION) + ", extension: " + extensionVersion(EXTENSION_ID));
  const std::string& maker = rt::DeviceInfo::manufacturer();
  const bool phone = maker.find("iOS") != std::string::npos || maker.find("Android") != std::string::npos;
  if (!phone) {
    isSupportedPlatform = false;
    logInfo("この端末はサポートされていません。");
    return;
  }
  try {
    extension = rt::ExtensionContext::createExtensionContext(EXTENSION_ID);
  } catch (const std::exception& e) {
    isSupportedPlatform = false;
    logError(std::string("MyTenjin() @ ") + e.what());
  }
}

MyTenjin::~MyTenjin() = default;

void MyTenjin::registerAppForAdNetworkAttribution() {
  if (!isSupportedPlatform || !extension || !Device::isIos()) return;
  try {
    const double now = rt::wallTime();
    double first = getFromDB("tenjinFirstTime", -1).toNumber();
    if (first < 0) {
      extension->call("QMWTenjinRegisterAppForAdNetworkAttribution");
      first = now;
      setForDB("tenjinFirstTime", first);
    }
    if (now - first < kConversionWindowMs) {
      const std::int32_t value = getFromDB("conversionValue", 0).toInt() + 1;
      setForDB("conversionValue", value);
      extension->call("QMWTenjinUpdateConversionValue", value);
    }
  } catch (const std::exception& e) {
    logError(std::string("registerAppForAdNetworkAttribution() @ ") + e.what());
  }
}

void MyTenjin::setIDFA(const std::string&) {
  isFinishedIDFA = true;
  connect();
}

void MyTenjin::connect() {
  if (!extension || !isEnabled || !isFinishedIDFA || isConnected) return;
  try {
    extension->call("QMWTenjinConnect");
    isConnected = true;
  } catch (const std::exception& e) {
    logError(std::string("connect() @ ") + e.what());
  }
}
