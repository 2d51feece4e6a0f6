// Install attribution (`tenjin` of MainShori, tenjin: the attribution service's name), through the
// attribution native extension. Only phones (iOS, Android) have the extension; elsewhere the
// service marks itself unsupported and does nothing. Nothing it does reaches its callers.
//
// Built so far: the extension's set-up, the iOS ad-network registration with its conversion value,
// and the identifier hand-over. The attribution switch request to the API server, which decides
// whether the service connects at all, comes with the request object; until then the switch stays
// off and the service never connects.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/SystemBaseClass.h"

namespace rt {
class ExtensionContext;
}

class MyTenjin : public SystemBaseClass {
 public:
  static constexpr std::string_view VERSION = "1.4.2.0";
  static constexpr std::string_view EXTENSION_ID = "jp.quillmoss.Tenjin";
  // The attribution records are counted for 24 hours after the first launch.
  static constexpr double kConversionWindowMs = 24.0 * 60 * 60 * 1000;

  explicit MyTenjin(bool enableDebugLog = false);
  ~MyTenjin() override;

  // iOS only: registers for ad-network attribution at the first launch of the installation and
  // reports the number of launches within 24 hours of it. Keys stored without a flush.
  void registerAppForAdNetworkAttribution();
  // The opt-in chain's identifier step has finished (the identifier itself is not used).
  void setIDFA(const std::string& idfa);

 private:
  void connect();

  std::unique_ptr<rt::ExtensionContext> extension;
  bool isEnabled = false;  // the attribution switch of the API server
  bool isFinishedIDFA = false;
  bool isConnected = false;
};
