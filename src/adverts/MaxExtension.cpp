/*
 * Routes advert operations to the desktop simulator or to native functions called by name, and
 * turns the status events that come back into MaxEvent records. The constructor fixes the route by
 * filling stub_, context_ or neither. Operations test stub_ first and otherwise go through
 * callNative, which does nothing without a context. Both sources report to onStatusEventHandler,
 * which parses the level text and dispatches the record under the status code.
 */
#include "adverts/MaxExtension.h"

#include <cxxabi.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <optional>
#include <typeinfo>

#include "adverts/MaxStub.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionError.h"
#include "runtime/platform/StatusEvent.h"

namespace {

constexpr std::string_view kName = "[MaxExtension]";

// A case-sensitive search anywhere in the text, so "Android Linux" counts as Android.
bool names(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// The cast matters: isspace is undefined for negative values, which bytes of non-ASCII text become
// where char is signed.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The type of an exception, as its stack line names it.
std::string typeName(const std::exception& e) {
  int status = 0;
  // The demangled text is allocated with malloc, so it is copied into a string and then freed
  // here. On failure the raw type name is used, and freeing null does nothing.
  char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(e).name();
  std::free(demangled);
  return name;
}

// The short name: the type without its namespaces.
std::string shortName(const std::string& type) {
  // "rt::ExtensionError" becomes "ExtensionError".
  const auto at = type.rfind("::");
  return at == std::string::npos ? type : type.substr(at + 2);
}

// The version on the first line that holds both tags: from its first opening tag to its last
// closing tag.
std::optional<std::string> versionOnOneLine(const std::string& text) {
  constexpr std::string_view open = "<versionNumber>";
  constexpr std::string_view close = "</versionNumber>";
  std::size_t start = 0;
  while (start <= text.size()) {
    // Either line-end character ends a line; a CR LF pair just adds an empty line, which holds no
    // tags.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    const auto from = line.find(open);
    const auto to = line.rfind(close);
    // The last condition rejects a closing tag that stands before the opening one. For
    // "<versionNumber>1.2.3</versionNumber>" from is 0, the opening tag is 15 long and to is 20,
    // so the 5 characters from 15 on are returned.
    if (from != std::string_view::npos && to != std::string_view::npos && to >= from + open.size()) {
      return std::string(line.substr(from + open.size(), to - from - open.size()));
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

MaxExtension::MaxExtension(rt::Stage& stage, double stubAdScale) {
  if (!isSupported()) {
    rt::trace(std::string(kName) + " Unsupported platform. All calls will be ignored.");
    return;
  }
  const std::string& maker = rt::DeviceInfo::manufacturer();
  // Unsupported platforms have already returned, so a maker that names neither phone system means
  // the desktop.
  useStub_ = !names(maker, "iOS") && !names(maker, "Android");
  if (useStub_) {
    stub_ = std::make_unique<MaxStub>(stage, stubAdScale);
    // The last argument marks the listener as owned by this bridge; dispose() removes it by the
    // same mark.
    stub_->addEventListener(rt::events::STATUS, [this](rt::Event& e) { onStatusEventHandler(e); }, 0, this);
    return;
  }
  context_ = rt::ExtensionContext::createExtensionContext(EXTENSION_ID);
  context_->addEventListener(rt::events::STATUS, [this](rt::Event& e) { onStatusEventHandler(e); }, 0, this);
}

MaxExtension::~MaxExtension() { dispose(); }

bool MaxExtension::isSupported() {
  const std::string& maker = rt::DeviceInfo::manufacturer();
  return names(maker, "iOS") || names(maker, "Android") || Device::isDesktop();
}

std::string MaxExtension::extensionVersion() {
  try {
    const std::string text = rt::ExtensionContext::descriptorDocument(EXTENSION_ID);
    if (auto version = versionOnOneLine(text)) return *version;
    // Thrown into the handler just below, so a descriptor without a version is traced and answered
    // like one that can't be read.
    throw rt::ExtensionError("no line holds <versionNumber> and </versionNumber>");
  } catch (const std::exception& e) {
    const std::string type = typeName(e);
    rt::trace(std::string(kName) + " <ERROR> getExtensionVersion() @ " + shortName(type) + ": " + e.what());
    rt::trace(std::string(kName) + " " + shortName(type) + ": " + e.what() + "\n\tat " + type);
    return "ERROR";
  }
}

// There is no context on an unsupported platform or after dispose(), and the answer is then false.
// Operations without a result ignore the answer.
template <typename... Args>
bool MaxExtension::callNative(std::string_view name, Args&&... args) {
  if (!context_) return false;
  return context_->call(name, std::forward<Args>(args)...).toBoolean();
}

void MaxExtension::initialize(bool verbose) {
  // The simulator reports its initialisation before this call returns, so listeners must be added
  // beforehand. The verbose flag has no effect there.
  if (stub_) return stub_->initialize();
  callNative("QMWMaxInitializeSdk", verbose);
}

void MaxExtension::initInterstitialAd(const std::string& adUnitId) {
  if (stub_) return stub_->initInterstitialAd(adUnitId);
  callNative("QMWMaxInitInterstitialAd", adUnitId);
}

bool MaxExtension::isReadyInterstitialAd() {
  if (stub_) return stub_->isReadyInterstitialAd();
  return callNative("QMWMaxIsReadyInterstitialAd");
}

void MaxExtension::loadInterstitialAd() {
  if (stub_) return stub_->loadInterstitialAd();
  callNative("QMWMaxLoadInterstitialAd");
}

bool MaxExtension::showInterstitialAd() {
  if (stub_) {
    stub_->showInterstitialAd();
    return true;
  }
  return callNative("QMWMaxShowInterstitialAd");
}

void MaxExtension::initRewardedAd(const std::string& adUnitId) {
  if (stub_) return stub_->initRewardedAd(adUnitId);
  callNative("QMWMaxInitRewardedAd", adUnitId);
}

bool MaxExtension::isReadyRewardedAd() {
  if (stub_) return stub_->isReadyRewardedAd();
  return callNative("QMWMaxIsReadyRewardedAd");
}

void MaxExtension::loadRewardedAd() {
  if (stub_) return stub_->loadRewarded();
  callNative("QMWMaxLoadRewardedAd");
}

bool MaxExtension::showRewardedAd() {
  if (stub_) {
    stub_->showRewardedAd();
    return true;
  }
  return callNative("QMWMaxShowRewardedAd");
}

void MaxExtension::createBanner(const std::string& adUnitId, MaxAdViewPosition position) {
  if (stub_) return stub_->createBanner(adUnitId, position);
  // The native side gets the position as its text, such as "bottom_center".
  callNative("QMWMaxCreateBanner", adUnitId, position.getPosition());
}

void MaxExtension::showBanner(const std::string& adUnitId) {
  if (stub_) return stub_->showBanner(adUnitId);
  callNative("QMWMaxShowBanner", adUnitId);
}

void MaxExtension::hideBanner(const std::string& adUnitId) {
  if (stub_) return stub_->hideBanner(adUnitId);
  callNative("QMWMaxHideBanner", adUnitId);
}

void MaxExtension::createMRec(const std::string& adUnitId) {
  if (stub_) return stub_->createMRec(adUnitId);
  callNative("QMWMaxCreateMRec", adUnitId);
}

void MaxExtension::updateMRecPosition(const std::string& adUnitId, double widthFraction, std::int32_t x,
                                      std::int32_t y) {
  if (stub_) return stub_->updateMRecPosition(adUnitId, widthFraction, x, y);
  callNative("QMWMaxUpdateMRecPosition", adUnitId, widthFraction, x, y);
}

void MaxExtension::showMRec(const std::string& adUnitId) {
  if (stub_) return stub_->showMRec(adUnitId);
  callNative("QMWMaxShowMRec", adUnitId);
}

void MaxExtension::hideMRec(const std::string& adUnitId) {
  if (stub_) return stub_->hideMRec(adUnitId);
  callNative("QMWMaxHideMRec", adUnitId);
}

void MaxExtension::enableCreativeDebugger() {
  // The simulator has no creative debugger, so the call ends here.
  if (stub_) return;
  callNative("QMWMaxEnableCreativeDebugger");
}

// The listener is taken off before its source is disposed, so an event raised during the release
// no longer reaches this bridge. Resetting the pointers makes a second call harmless, which the
// destructor relies on after an explicit dispose().
void MaxExtension::dispose() {
  if (stub_) {
    stub_->removeEventListeners(rt::events::STATUS, this);
    stub_->dispose();
    stub_.reset();
  }
  if (context_) {
    context_->removeEventListeners(rt::events::STATUS, this);
    context_->dispose();
    context_.reset();
  }
}

// "AdUnitID:a1 , ,Placement:top" gives "AdUnitID:a1" and "Placement:top". White space at the very
// start or end of the text touches no comma and is kept: " a , b " gives " a" and "b ".
std::vector<std::string> MaxExtension::splitEventMessage(std::string_view level) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // A start equal to the size is still valid: it is the empty item of an empty text or after a
  // closing comma, and is dropped below.
  while (start <= level.size()) {
    std::size_t comma = level.find(',', start);
    const bool last = comma == std::string_view::npos;
    if (last) comma = level.size();
    std::size_t from = start;
    std::size_t to = comma;
    // White space touching a comma belongs to the separator.
    if (start > 0) {
      while (from < to && isBlank(level[from])) ++from;
    }
    if (!last) {
      while (to > from && isBlank(level[to - 1])) --to;
    }
    if (to > from) items.emplace_back(level.substr(from, to - from));
    if (last) break;
    start = comma + 1;
  }
  return items;
}

MaxEvent MaxExtension::convertEvent(const std::string& code, std::string_view level) {
  MaxEvent::Fields f;
  // The pairs point into f, so f may be moved away only after the loops are done.
  const std::array<std::pair<std::string_view, std::string*>, 7> keys{{
      {"AdUnitID:", &f.adUnitID},
      {"AdNetworkName:", &f.adNetworkName},
      {"Placement:", &f.placement},
      {"CreativeId:", &f.creativeId},
      {"DspName:", &f.dspName},
      {"ErrorCode:", &f.errorCode},
      {"ErrorMessage:", &f.errorMessage},
  }};
  for (const std::string& item : splitEventMessage(level)) {
    for (const auto& [key, field] : keys) {
      const auto at = item.find(key);
      // Cuts out the key and keeps the rest: "ErrorCode:204" gives "204". When two items hold the
      // same key, the later one wins.
      if (at != std::string::npos) *field = item.substr(0, at) + item.substr(at + key.size());
    }
  }
  return MaxEvent(code, std::move(f));
}

void MaxExtension::onStatusEventHandler(rt::Event& event) {
  auto* status = dynamic_cast<rt::StatusEvent*>(&event);
  // Other kinds of event and empty codes are dropped; a code that MaxEvent has no constant for is
  // still dispatched under its own name.
  if (!status || status->code().empty()) return;
  MaxEvent converted = convertEvent(status->code(), status->level());
  dispatchEvent(converted);
}
