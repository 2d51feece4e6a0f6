// Which platform the game runs on, from the runtime's OS and manufacturer texts: iOS, Android,
// Windows or another; whether it is an iPad, the OS version, and for Apple devices the model key
// and whether the screen has a notch or a Dynamic Island. Each answer is worked out once and kept
// for the run. A static class, never instantiated.
//
// The desktop is not a phone: isDesktop is true on Windows and on a Linux desktop (whose OS name
// is "other"), and the desktop behaviours (screen fitting, the dummy advertising identifier, the
// advert simulator) key on it. isWindows stays true only on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class Device {
 public:
  Device() = delete;

  static constexpr std::string_view VERSION = "0.6.0";
  static constexpr std::string_view OS_IOS = "ios";
  static constexpr std::string_view OS_ANDROID = "android";
  static constexpr std::string_view OS_WINDOWS = "windows";
  static constexpr std::string_view OS_OTHER = "other";

  static std::string osName();
  // None while the OS text lacks the word that holds the version (asked again next time).
  static std::optional<std::string> osVersion();
  static bool isIos();
  static bool isAndroid();
  static bool isWindows();
  static bool isIpad();
  static bool isDesktop();
  // The model key on iOS ("unknown" for a model the table lacks); none elsewhere.
  static std::optional<std::string> hardware();
  static bool hasNotch();
  static bool hasDynamicIsland();
  // Writes every answer to the debug trace, as one entry.
  static void INFO();

  // Tests: forgets every kept answer, so that the next question reads the runtime's texts again.
  static void forget();
};
