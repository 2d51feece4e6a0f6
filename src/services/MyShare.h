// The share sheet (`share` of MainShori): opens the platform's sheet with a text that names the
// game and links to it, and a picture. From the request until the sheet reports that it closed,
// the whole app is paused by an app-initiated pause, so the return from the sheet brings neither
// a reboot nor the resume interstitial. Devices without the share extension (the desktop) only
// log that sharing is not supported.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/SystemBaseClass.h"

namespace rt {
class BitmapData;
class ExtensionContext;
class Event;
}  // namespace rt

class MyShare : public SystemBaseClass {
 public:
  static constexpr std::string_view VERSION = "1.0.2";
  static constexpr std::string_view EXTENSION_ID = "jp.quillmoss.Share";
  // The extension's notices (status codes; the level holds the activity type and the error
  // text). Each writes a debug line; only the close ends the pause.
  static constexpr std::string_view COMPLETED = "completed";
  static constexpr std::string_view CANCELLED = "cancelled";
  static constexpr std::string_view FAILED = "failed";
  static constexpr std::string_view CLOSED = "closed";

  // Both keys are unused here.
  explicit MyShare(std::optional<std::string> iosKey = std::nullopt, std::optional<std::string> androidKey = std::nullopt,
                   bool enableDebugLog = false);
  ~MyShare() override;

  // The text is appName, a line feed, the message, a line feed, "アプリ→" and the store link.
  void _send_for_image(const std::string& msg, std::shared_ptr<rt::BitmapData> img = nullptr);
  void shareStrImage(const std::string& msg, std::shared_ptr<rt::BitmapData> img = nullptr,
                     std::optional<std::string> url = std::nullopt);

  // The text _send_for_image shares.
  std::string shareText(const std::string& msg) const;

 private:
  void onStatus(rt::Event& e);

  std::unique_ptr<rt::ExtensionContext> extension;
};
