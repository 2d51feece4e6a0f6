/*
 * Passes each operation on to the native extension through one context, made in the constructor
 * and released with the object. Every operation tests the context first, so after an unsupported
 * device or a failed creation the calls simply do nothing and callers need no platform check.
 */
#include "services/TenjinExtension.h"

#include <exception>

#include "runtime/core/Trace.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionError.h"

namespace {

std::string errorName(const std::exception& e) {
  // A pointer cast gives null on a mismatch instead of throwing, so other exceptions fall to
  // "Error".
  return dynamic_cast<const rt::ExtensionError*>(&e) ? "ExtensionError" : "Error";
}

}  // namespace

bool TenjinExtension::isSupported() {
  const std::string& maker = rt::DeviceInfo::manufacturer();
  return maker.find("iOS") != std::string::npos || maker.find("Android") != std::string::npos;
}

std::string TenjinExtension::extensionVersion() {
  try {
    return rt::ExtensionContext::descriptorVersion(EXTENSION_ID);
  } catch (const std::exception& e) {
    rt::trace("[TenjinExtension] <ERROR> getExtensionVersion() @ " + errorName(e) + ": " + e.what());
    return "ERROR";
  }
}

TenjinExtension::TenjinExtension() {
  if (!isSupported()) return;
  try {
    context = rt::ExtensionContext::createExtensionContext(EXTENSION_ID);
  } catch (const std::exception& e) {
    // The exception stops here: the object is still built, with a null context that hasContext()
    // reports.
    rt::trace("[TenjinExtension] <ERROR> TenjinExtension() @ " + errorName(e) + ": " + e.what());
  }
}

// Defined here because the header only declares the context type, and unique_ptr needs it complete
// to delete it.
TenjinExtension::~TenjinExtension() = default;

void TenjinExtension::initialize(const std::string& apiKey) {
  if (context) context->call("QMWTenjinInitialize", apiKey);
}

void TenjinExtension::setAppStoreType(std::string_view storeType) {
  if (context) context->call("QMWTenjinSetAppStoreType", std::string(storeType));
}

void TenjinExtension::connect() {
  if (context) context->call("QMWTenjinConnect");
}

void TenjinExtension::registerAppForAdNetworkAttribution() {
  if (context) context->call("QMWTenjinRegisterAppForAdNetworkAttribution");
}

void TenjinExtension::updateConversionValue(std::int32_t value) {
  if (context) context->call("QMWTenjinUpdateConversionValue", value);
}
