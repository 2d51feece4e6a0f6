// Install attribution (`tenjin` of MainShori, tenjin: the attribution service's name), through the
// attribution native extension. Only phones (iOS, Android) have it, and only with the service's
// key set (`attribution-key` in server.cfg); elsewhere the service does nothing.
//
// At each launch it initialises the extension and asks the API server whether attribution is
// switched on; it connects once per run, at the later of that answer and the opt-in chain's
// identifier step. On iOS the first launch registers for ad-network attribution, and each launch
// within 24 hours of it reports the launch count as the conversion value.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/SystemBaseClass.h"
#include "services/TenjinExtension.h"

class ApiHelper;

class MyTenjin : public SystemBaseClass {
 public:
  static constexpr std::string_view VERSION = "1.4.2.0";
  static constexpr std::string_view EXTENSION_ID = TenjinExtension::EXTENSION_ID;
  static constexpr std::string_view SWITCH_PATH = "/tenjin/get_tenjin_stat.php";
  // The launches are counted for at most 24 hours after the first one.
  static constexpr double kConversionWindowMs = 24.0 * 60 * 60 * 1000;

  explicit MyTenjin(bool enableDebugLog = false);
  ~MyTenjin() override;

  // iOS only: registers for ad-network attribution at the first launch of the installation and
  // reports the number of launches within 24 hours of it. Keys stored without a flush.
  void registerAppForAdNetworkAttribution();
  // The opt-in chain's identifier step has finished (the identifier itself is not used).
  void setIDFA(const std::string& idfa);
  // Connects once per run, when the switch is on and the identifier step has finished.
  void connect();

  bool enabled() const { return isEnabled; }
  bool connected() const { return isConnected; }

 private:
  void apiSuccessHandler(const std::string& text);

  // The service's key: a setting, never written to the log.
  std::string API_KEY;
  std::unique_ptr<TenjinExtension> extension;
  bool isEnabled = false;  // the attribution switch of the API server, for this run
  bool isFinishedIDFA = false;
  bool isConnected = false;
  std::unique_ptr<ApiHelper> apiHelper;
};
