// The door between the mediation controller and the ad-mediation extension: each advert operation
// becomes one named native function, and the extension's status events become MaxEvent records,
// delivered at once to the listeners of their name (delivery nests: a listener may call again).
//
// Where the extension lives on the phone (iOS, Android) the bridge calls it through a native
// context; on the desktop every operation goes to the ad simulator (MaxStub) instead, whose events
// take the same road. Elsewhere the bridge says so once and ignores everything.
//
// A failing native call (a missing function, a released context) raises rt::ExtensionError to the
// caller: the bridge catches nothing around the calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adverts/MaxAdViewPosition.h"
#include "adverts/MaxEvent.h"
#include "runtime/core/EventDispatcher.h"

namespace rt {
class Event;
class ExtensionContext;
class Stage;
}  // namespace rt

class MaxStub;

class MaxExtension : public rt::EventDispatcher {
 public:
  static constexpr std::string_view EXTENSION_ID = "jp.quillmoss.Max";

  // The stage is the application's; the scale is the simulator's advert scale.
  explicit MaxExtension(rt::Stage& stage, double stubAdScale = 2);
  ~MaxExtension() override;

  // The phones and our desktop.
  static bool isSupported();
  // The extension's version from its descriptor, read anew each time; "ERROR" when unreadable.
  static std::string extensionVersion();
  bool isUseStub() const { return useStub_; }
  // The simulator, when the bridge made one.
  MaxStub* stub() const { return stub_.get(); }

  void initialize(bool verbose = false);
  void initInterstitialAd(const std::string& adUnitId);
  bool isReadyInterstitialAd();
  void loadInterstitialAd();
  bool showInterstitialAd();
  void initRewardedAd(const std::string& adUnitId);
  bool isReadyRewardedAd();
  void loadRewardedAd();
  bool showRewardedAd();
  void createBanner(const std::string& adUnitId, MaxAdViewPosition position);
  void showBanner(const std::string& adUnitId);
  void hideBanner(const std::string& adUnitId);
  void createMRec(const std::string& adUnitId);
  // The rectangle's width as a fraction of the screen width, and its centre in screen pixels.
  void updateMRecPosition(const std::string& adUnitId, double widthFraction, std::int32_t x, std::int32_t y);
  void showMRec(const std::string& adUnitId);
  void hideMRec(const std::string& adUnitId);
  void enableCreativeDebugger();
  // Releases the context or the simulator; the bridge is not called again afterwards.
  void dispose();

  // The level text cut into its items: a comma with the white space around it separates; empty
  // items are dropped.
  static std::vector<std::string> splitEventMessage(std::string_view level);
  // A status event as the record its listeners get.
  static MaxEvent convertEvent(const std::string& code, std::string_view level);

 private:
  void onStatusEventHandler(rt::Event& event);
  // Calls a native function when there is a context; an absent answer counts as false.
  template <typename... Args>
  bool callNative(std::string_view name, Args&&... args);

  bool useStub_ = false;
  std::unique_ptr<rt::ExtensionContext> context_;
  std::unique_ptr<MaxStub> stub_;
};
