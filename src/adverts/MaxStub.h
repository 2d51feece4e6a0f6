// The ad simulator of desktop runs: it answers the advert operations of the bridge at once with
// status events of the extension's form ("AdUnitID:" and the id), draws placeholder adverts on a
// layer above the whole application, and lets the person at the desktop end a simulated video by
// pressing one of its buttons. Around each video it raises the stage's deactivate and activate
// notices itself, as a phone does when a native video covers the app.
//
// Every event is delivered before the operation (or the button press) that raised it returns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "adverts/MaxAdViewPosition.h"
#include "runtime/core/EventDispatcher.h"

namespace rt {
class DisplayObject;
class DisplayObjectContainer;
class Stage;
}  // namespace rt

class MaxStubAdView;
class MaxStubBannerAdView;
class MaxStubVideoAdView;

class MaxStub : public rt::EventDispatcher {
 public:
  static constexpr std::string_view AD_LAYER_NAME = "MaxExtension_AdLayer";

  explicit MaxStub(rt::Stage& stage, double adScale = 2);
  ~MaxStub() override;

  void initialize();
  bool isInitialized() const { return initialized_; }
  // Both video kinds count as ready from initialisation on.
  bool isReadyInterstitialAd() const { return initialized_; }
  bool isReadyRewardedAd() const { return initialized_; }
  void initInterstitialAd(const std::string& adUnitId);
  void initRewardedAd(const std::string& adUnitId);
  void loadInterstitialAd();
  void loadRewarded();
  bool showInterstitialAd();
  bool showRewardedAd();
  // Raises std::invalid_argument for a place other than the top, the middle or the bottom.
  void createBanner(const std::string& adUnitId, MaxAdViewPosition position);
  void showBanner(const std::string& adUnitId);
  void hideBanner(const std::string& adUnitId);
  void destroyBanner(const std::string& adUnitId);
  void createMRec(const std::string& adUnitId);
  void updateMRecPosition(const std::string& adUnitId, double widthFraction, std::int32_t x, std::int32_t y);
  void showMRec(const std::string& adUnitId);
  void hideMRec(const std::string& adUnitId);
  void destroyMRec(const std::string& adUnitId);
  void dispose();

  rt::DisplayObjectContainer* layer() const { return layer_.get(); }
  MaxStubVideoAdView* videoView() const { return video_.get(); }
  MaxStubBannerAdView* bannerView() const { return banner_.get(); }
  MaxStubAdView* rectangleView() const { return rectangle_.get(); }

 private:
  enum class Kind { Interstitial, Rewarded };
  bool showVideo(Kind kind);
  void closeVideo(Kind kind, bool rewarded, bool failed);
  void makeVideoView();
  void putOnTop(rt::DisplayObject* view);
  bool onLayer(const rt::DisplayObject* view) const;
  void send(std::string_view code, const std::optional<std::string>& adUnitId);

  rt::Stage& stage_;
  double adScale_;
  std::shared_ptr<rt::DisplayObjectContainer> layer_;
  bool initialized_ = false;
  std::shared_ptr<MaxStubVideoAdView> video_;
  std::shared_ptr<MaxStubAdView> rectangle_;
  std::shared_ptr<MaxStubBannerAdView> banner_;
  std::optional<std::string> interstitialId_, rewardedId_, rectangleId_, bannerId_;
};
