/*
 * Keeps one process-wide set of device facts, filled from uname and the locale variables on first
 * use and then read and changed through the static methods. The setters write into that same set,
 * so a text reference handed out earlier shows the new value.
 */
#include "runtime/platform/DeviceInfo.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>

namespace rt {

namespace {

struct Facts {
  std::string os;
  std::string manufacturer;
  int width = 640;
  int height = 1120;
  int dpi = 96;
  std::string language;
};

std::string hostSystem() {
  struct utsname u {};
  if (::uname(&u) != 0) return "unknown";
  return std::string(u.sysname) + " " + u.release;
}

std::string hostLanguage() {
  // The order is the POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A
  // variable set to an empty text counts as unset, and the next one is tried.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* v = std::getenv(var); v && *v) return DeviceInfo::languageOfLocale(v);
  }
  return "en";
}

Facts defaults() {
  Facts f;
  f.os = hostSystem();
  f.manufacturer = "Desktop Linux";
  f.language = hostLanguage();
  return f;
}

Facts& facts() {
  static Facts f = defaults();
  return f;
}

}  // namespace

const std::string& DeviceInfo::os() { return facts().os; }
const std::string& DeviceInfo::manufacturer() { return facts().manufacturer; }
int DeviceInfo::screenResolutionX() { return facts().width; }
int DeviceInfo::screenResolutionY() { return facts().height; }
const std::string& DeviceInfo::language() { return facts().language; }
int DeviceInfo::screenDPI() { return facts().dpi; }
void DeviceInfo::setScreenDPI(int dpi) { facts().dpi = dpi; }

void DeviceInfo::setProfile(Profile profile) {
  Facts& f = facts();
  switch (profile) {
    case Profile::Desktop: {
      // The host facts are worked out afresh, but just the two texts are taken, so that a language
      // or a resolution set earlier survives the switch.
      const Facts d = defaults();
      f.os = d.os;
      f.manufacturer = d.manufacturer;
      break;
    }
    case Profile::Ios:
      f.os = "iPhone OS 17.0 iPhone15,2";
      f.manufacturer = "Apple iOS";
      break;
    case Profile::Android:
      f.os = "Linux 5.15.0 Android 13";
      f.manufacturer = "Android Linux";
      break;
  }
}

void DeviceInfo::setOs(std::string text) { facts().os = std::move(text); }
void DeviceInfo::setManufacturer(std::string text) { facts().manufacturer = std::move(text); }

void DeviceInfo::setScreenResolution(int width, int height) {
  facts().width = width;
  facts().height = height;
}

void DeviceInfo::setLanguage(std::string language) { facts().language = std::move(language); }
// Reads the host and its environment again, so a locale variable changed since the first use takes
// effect here.
void DeviceInfo::reset() { facts() = defaults(); }

std::string DeviceInfo::languageOfLocale(const std::string& locale) {
  // Cuts the encoding and the modifier first: "de_DE.UTF-8@euro" becomes "de_DE", the underscore
  // is at 2 and the answer is "de". Without an underscore the whole name is the language, as
  // substr then runs to the end.
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return "en";
  const std::size_t us = name.find('_');
  std::string lang = name.substr(0, us);
  for (auto& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Chinese keeps its region, which tells the two scripts apart.
  if (lang == "zh" && us != std::string::npos) return "zh-" + name.substr(us + 1);
  return lang;
}

}  // namespace rt
