// The bridge to the attribution native extension: one context for its id where the device has
// it (the phones), and its five native functions. Without a context every operation does nothing;
// results are ignored and no notice of the extension is listened to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rt {
class ExtensionContext;
}

class TenjinExtension {
 public:
  static constexpr std::string_view EXTENSION_ID = "jp.quillmoss.Tenjin";

  // iOS or Android, by the runtime's manufacturer text.
  static bool isSupported();
  // The extension descriptor's version, or "ERROR" (with an error line) when it cannot be read.
  static std::string extensionVersion();

  TenjinExtension();
  ~TenjinExtension();
  TenjinExtension(const TenjinExtension&) = delete;
  TenjinExtension& operator=(const TenjinExtension&) = delete;

  bool hasContext() const { return context != nullptr; }

  void initialize(const std::string& apiKey);
  void setAppStoreType(std::string_view storeType);
  void connect();
  void registerAppForAdNetworkAttribution();
  void updateConversionValue(std::int32_t value);

 private:
  std::unique_ptr<rt::ExtensionContext> context;
};
