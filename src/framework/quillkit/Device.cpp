/*
 * Answers platform questions by searching two runtime texts, the OS text and the manufacturer
 * text, for known words. Each text is read once into a shared static record, and the answers
 * derived from them are kept there too. osName() is the root: the is... tests compare its result,
 * and the version, model and screen questions branch on those tests. For Apple devices the model
 * identifier is cut out of the OS text and passed to IosHardware, whose key then decides the notch
 * and Dynamic Island answers.
 */
#include "framework/quillkit/Device.h"

#include <exception>
#include <regex>
#include <sstream>
#include <vector>

#include "framework/quillkit/IosHardware.h"
#include "framework/quillkit/Log.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/DeviceInfo.h"

namespace {

// An unset optional means "not worked out yet". The notch and island answers are texts for that
// reason: unset, "yes" and "no" are three states.
struct Kept {
  std::optional<std::string> os;
  std::optional<std::string> manufacturer;
  std::optional<std::string> osName;
  std::optional<std::string> osVersion;
  std::optional<std::string> hardware;
  std::optional<std::string> notch;   // "yes" or "no"
  std::optional<std::string> island;  // "yes" or "no"
  bool ipad = false;
};

Kept& kept() {
  static Kept k;
  return k;
}

// The reference points into the kept record, so it must not be held across forget().
const std::string& osText() {
  Kept& k = kept();
  if (!k.os) k.os = rt::DeviceInfo::os();
  return *k.os;
}

const std::string& manufacturerText() {
  Kept& k = kept();
  if (!k.manufacturer) k.manufacturer = rt::DeviceInfo::manufacturer();
  return *k.manufacturer;
}

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Splits on runs of whitespace, so a double space does not shift the word numbers osVersion()
// counts by.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string flag(bool on) { return on ? "true" : "false"; }

}  // namespace

std::string Device::osName() {
  Kept& k = kept();
  if (!k.osName) {
    // The manufacturer decides iOS before Android; only then does the OS text count.
    if (has(manufacturerText(), "iOS")) {
      k.osName = std::string(OS_IOS);
      // Set only on this path, as a side effect of working out the name.
      k.ipad = has(osText(), "iPadOS");
    } else if (has(manufacturerText(), "Android")) {
      k.osName = std::string(OS_ANDROID);
    } else if (has(osText(), "Windows")) {
      k.osName = std::string(OS_WINDOWS);
    } else {
      k.osName = std::string(OS_OTHER);
    }
  }
  return *k.osName;
}

std::optional<std::string> Device::osVersion() {
  Kept& k = kept();
  if (k.osVersion) return k.osVersion;
  try {
    const std::vector<std::string> w = words(osText());
    std::size_t index = 0;  // 1-based word number; 0: the platform has no version here
    if (isIos()) {
      // "iPhone OS 16.1" has the version as its third word, "iPadOS 16.1" as its second.
      index = isIpad() ? 2 : 3;
    } else if (isWindows()) {
      index = 2;
    }
    if (index == 0) {
      // Android and other platforms keep "-1"; a text with too few words keeps nothing and gives
      // none.
      k.osVersion = "-1";
    } else if (w.size() >= index) {
      k.osVersion = w[index - 1];
    }
  } catch (const std::exception& e) {
    Log::logError("Device", "OS バージョンの取得に失敗。");
    Log::logError("Device", e.what());
    rt::trace(e.what());
    // Keeping "-1" means a failure is logged once, not on every call.
    k.osVersion = "-1";
  }
  return k.osVersion;
}

bool Device::isIos() { return osName() == OS_IOS; }
bool Device::isAndroid() { return osName() == OS_ANDROID; }
bool Device::isWindows() { return osName() == OS_WINDOWS; }

bool Device::isIpad() {
  // The ipad flag is filled in by osName(), so that must run before the flag is read.
  osName();
  return isIos() && kept().ipad;
}

bool Device::isDesktop() {
  if (isWindows()) return true;
  // An Android OS text names Linux too: a desktop is Linux and not Android.
  return osName() == OS_OTHER && has(osText(), "Linux") && !has(osText(), "Android") &&
         !has(manufacturerText(), "Android");
}

std::optional<std::string> Device::hardware() {
  if (!isIos()) return std::nullopt;
  Kept& k = kept();
  if (!k.hardware) {
    // The comma is required, so "iPhone OS 16.1 iPhone15,2" matches at "iPhone15,2" and not at the
    // system's name.
    static const std::regex ipad("iPad[0-9]*,[0-9]*");
    static const std::regex iphone("iPhone[0-9]*,[0-9]*");
    std::smatch m;
    const std::string& os = osText();
    if (std::regex_search(os, m, isIpad() ? ipad : iphone)) {
      k.hardware = IosHardware::find(m.str());
    } else {
      k.hardware = std::string(IosHardware::Unknown);
    }
  }
  return k.hardware;
}

bool Device::hasNotch() {
  if (!isIos()) return false;
  Kept& k = kept();
  // hardware() holds a value here because the iOS test came first and both of its branches assign
  // one.
  if (!k.notch) k.notch = IosHardware::hasNotch(*hardware()) ? "yes" : "no";
  return *k.notch == "yes";
}

bool Device::hasDynamicIsland() {
  if (!isIos()) return false;
  Kept& k = kept();
  if (!k.island) k.island = IosHardware::hasDynamicIsland(*hardware()) ? "yes" : "no";
  return *k.island == "yes";
}

void Device::INFO() {
  const std::string rule(20, '=');
  const std::string none = "null";
  std::string s;
  s += "\n";
  s += rule + "\n";
  s += " Device: " + std::string(VERSION) + "\n";
  s += rule + "\n";
  s += "\n";
  s += "  osName    : " + osName() + "\n";
  s += "  osVersion : " + osVersion().value_or(none) + "\n";
  s += "\n";
  s += "  isAndroid : " + flag(isAndroid()) + "\n";
  s += "  isIos     : " + flag(isIos()) + "\n";
  s += "  isIpad    : " + flag(isIpad()) + "\n";
  s += "  isWindows : " + flag(isWindows()) + "\n";
  s += "\n";
  s += "  hardware         : " + hardware().value_or(none) + "\n";
  s += "  hasNotch         : " + flag(hasNotch()) + "\n";
  s += "  hasDynamicIsland : " + flag(hasDynamicIsland()) + "\n";
  s += "\n";
  s += "  os           : " + osText() + "\n";
  s += "  manufacturer : " + manufacturerText() + "\n";
  rt::trace(s);
}

void Device::forget() { kept() = Kept{}; }
