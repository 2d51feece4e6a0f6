// Facts about the device that the game asks the runtime for: the OS text, the manufacturer text,
// the screen's resolution in pixels and its dots per inch (96 on the desktop), and the device
// language ("ja", "en", "zh-CN", ...).
//
// On the desktop the texts are the host's own ("Linux 6.1.0-..." and "Desktop Linux"); the game's
// device detection tells a desktop from a phone by them. Tests switch to the texts of an iOS or an
// Android device with setProfile(), and may set each fact on its own. The window backend sets the
// screen resolution.
#pragma once

#include <string>

namespace rt {

class DeviceInfo {
 public:
  enum class Profile { Desktop, Ios, Android };

  static const std::string& os();
  static const std::string& manufacturer();
  static int screenResolutionX();
  static int screenResolutionY();
  static const std::string& language();
  static int screenDPI();

  // Sets the OS and manufacturer texts of a profile (the resolution and language stay).
  static void setProfile(Profile profile);
  static void setOs(std::string text);
  static void setManufacturer(std::string text);
  static void setScreenResolution(int width, int height);
  static void setLanguage(std::string language);
  static void setScreenDPI(int dpi);
  // Back to the desktop profile, the host's language, 640 x 1120 and 96 dots per inch.
  static void reset();

  // The language of a POSIX locale name: "ja_JP.UTF-8" -> "ja", "zh_TW" -> "zh-TW", "C" -> "en".
  static std::string languageOfLocale(const std::string& locale);
};

}  // namespace rt
