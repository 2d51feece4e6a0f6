// The mediation controller (`maxAd` of the advert coordinator): it fetches the ad unit ids from the
// API server, starts the mediation SDK through the bridge once both the ids and the advertising
// identifier are known, keeps one interstitial and one rewarded video loaded (backing off after
// failed loads), plays them and decides their results by the reward rules, and shows, hides and
// places the footer banner and the rectangle in screen pixels. It reports every result to its
// owner and talks to nothing else but the bridge and its one request object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/SystemBaseClass.h"
#include "runtime/core/TimerQueue.h"

class AdManager;
class ApiHelper;
class MaxEvent;
class MaxExtension;

class AppLovinMax : public SystemBaseClass {
 public:
  static constexpr std::string_view VERSION = "1.7.0.0";
  // Seconds after which a closing rewarded video counts as watched.
  static constexpr int FORCE_REWARDED_SEC = 15;
  struct AdType {
    static constexpr std::string_view FOOTER = "footer";
    static constexpr std::string_view RECTANGLE = "mrec";
    static constexpr std::string_view INTER_AD = "inter_ad";
    static constexpr std::string_view INTERSTITIAL_VIDEO = "interstitial_video";
    static constexpr std::string_view REWORDED_VIDEO = "rewarded_video";
  };

  explicit AppLovinMax(AdManager* owner, bool enableDebugLog = false, IFLogger* logger = nullptr);
  ~AppLovinMax() override;

  void setIDFA(const std::string& idfa);
  void onActivate() override;
  // Loaded and playable; a usable kind that is not loaded starts a load and answers false.
  bool isReadyInterstitial();
  bool isReadyRewardedAd();
  void playInterstitial();
  void playRewardedAd();
  bool isPlayingVideoAd() const { return _isPlayingVideoAd; }
  bool isReadyMRec() const;
  void showBanner();
  void hideBanner();
  // Width in design units, centre in whole design units.
  void showMRec(double width, std::int32_t x, std::int32_t y);
  void hideMRec();

  // For tests: the bridge while the SDK is started, and the ad unit ids.
  MaxExtension* bridge() const { return extension.get(); }
  bool completedApi() const { return isCompletedApi; }
  bool initializedSdk() const { return isInitializedSDK; }
  // The last rectangle place sent to the bridge: width fraction and centre in screen pixels.
  double lastMRecFraction() const { return pctMrecWidth; }
  std::int32_t lastMRecX() const { return mrecCenterX; }
  std::int32_t lastMRecY() const { return mrecCenterY; }

 private:
  // One video kind: its id, load state, back-off and log names.
  struct Video {
    std::string_view type;
    const char* name;  // for log lines
    std::optional<std::string> adUnitId;
    bool isLoading = false;
    bool isSuspendedLoad = false;
    std::int32_t loadRetryAttempt = 0;
    rt::TimerId loadRetryTimer = 0;
  };

  void requestAdUnits();
  void onAdUnits(const std::string& response);
  void initSDK();
  void onEvent(const MaxEvent& e);
  void onInitialized();
  bool checkReady(const std::optional<std::string>& id) const;
  bool bridgeHasLoaded(const Video& v) const;
  void load(Video& v);
  void loadResult(Video& v, bool success, const std::string& network);
  void retryFired(Video& v);
  bool isReady(Video& v);
  void play(Video& v);
  void endVideo(const std::string& result);
  bool suspended() const;

  AdManager* adManager;
  std::unique_ptr<MaxExtension> extension;
  bool supported = false;
  bool _isPlayingVideoAd = false;
  bool isGiveReward = false;
  std::optional<std::string_view> playingVideoAdType;
  std::optional<std::string> idfa;
  Video interstitial{AdType::INTERSTITIAL_VIDEO, "インタースティシャル", std::nullopt};
  Video rewarded{AdType::REWORDED_VIDEO, "リワード", std::nullopt};
  std::optional<std::string> adUnitIdBN, adUnitIdMR;
  bool isCompletedApi = false;
  bool isInitializedSDK = false;
  rt::TimerId rewardCallbackDelayTimer = 0;
  std::int64_t rewardStartTime = -1;
  bool isLoadedBanner = false;
  bool isLoadedMRec = false;
  double pctMrecWidth = 1;
  std::int32_t mrecCenterX = 0;
  std::int32_t mrecCenterY = 0;
  std::unique_ptr<ApiHelper> apiHelper;
};
