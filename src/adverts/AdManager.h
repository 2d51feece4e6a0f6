// The advert coordinator (`adManager` of Main): the one advert object that the framework and the
// scenes talk to. This is its face toward the framework: the interstitial counters and clocks, the
// switches that start-up sets, and the questions and requests of the scene controller and the
// lifecycle. The app has no advert source yet, so it answers as when none is available: nothing is
// ready, nothing shows, and every play request answers "failed" at once.
//
// The questions the controller asks are virtual so that the controller can be exercised against
// an advert source that has adverts ready (tests).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/SystemBaseClass.h"

namespace rt {
class BitmapData;
}

class AdManager : public SystemBaseClass {
 public:
  // (isVideoAd, kubun): kubun is the interstitial kind (InterAdType).
  using InterAdHook = std::function<void(bool isVideoAd, const std::string& kubun)>;
  using VideoResultCallback = std::function<void(const std::string& result)>;

  explicit AdManager(bool enableDebugLog = false, IFLogger* logger = nullptr);
  ~AdManager() override;

  // jisha: our own (in-house adverts); zengamen: full screen.
  void useJishaZengamen(double backdropAlpha = 0.6);
  void useJishaWall(std::shared_ptr<rt::BitmapData> backdrop, std::shared_ptr<rt::BitmapData> closeButton,
                    std::shared_ptr<rt::BitmapData> title);
  // The static interstitial overlay and the hooks run when an interstitial starts and ends.
  void useInterAdMC(InterAdHook startHook = {}, InterAdHook endHook = {});
  // houchi: idle. The idle trigger of the static interstitial; -1 keeps the idle time.
  void setHouchiOn(bool on, int seconds = -1);
  // chudan fukki: return from the background. The resume trigger.
  void setChudanFukkiOn(bool on);
  bool getChudanFukkiOn() const { return chudanFukkiOn; }

  // Scene changes and whole seconds since the last interstitial reset; seconds since the last
  // rewarded video that finished (or construction).
  int getLastInterChangeCnt() const { return sceneChangeCnt; }
  int getLastInterSec() const;
  int getLastRewardVideoSec() const;
  void addSceneChangeCnt();
  void resetInterAdCondition();
  void reset();
  void onActivate() override;

  // sinsa: store review. Off the phone store this is always off.
  virtual bool isSinsaMode() const;
  // The save key "noad" is 1.
  virtual bool isNoAdMode() const;
  virtual bool isReadyInterstitial();
  virtual bool isReadyInterAdRectan() const;
  virtual bool _is_disp_interAdMC() const;
  virtual bool _is_disp_jishaZengamen() const;
  // Shows the static interstitial of that kind; false when it cannot.
  virtual bool _start_interAdMC(const std::string& kubun = "Any");
  virtual void interAdKeepTop();
  // Plays a video interstitial; the callback gets its result ("failed" at once when none is ready).
  virtual void playInterstitial(const std::string& eventName, VideoResultCallback callback,
                                const std::string& kubun = "Any");
  virtual bool isPlayingInterstitial() const;
  // Runs Main's end hook with the flag and kind of the last start, then forgets the kind.
  void callInterAdEndCallback();
  virtual void hideAllAds();
  virtual void unHideAllAds();
  virtual void closeAllAdsAndJisha();
  // The advertising identifier from the opt-in chain.
  void setIDFA(const std::string& idfa);

  // In-house full-screen adverts started in this run.
  int zengamenCnt = 0;

 protected:
  // Runs the start hook and remembers what started, for callInterAdEndCallback.
  void runStartHook(bool isVideoAd, const std::string& kubun);

 private:
  static std::int64_t nowSec();

  bool jishaZengamenOn = false;
  double jishaZengamenAlpha = 0.6;
  bool jishaWallOn = false;
  std::shared_ptr<rt::BitmapData> wallBackdrop, wallClose, wallTitle;
  bool interAdMCOn = false;
  InterAdHook interAdStartHook, interAdEndHook;
  bool houchiOn = false;
  int houchiSec = 60;
  bool chudanFukkiOn = false;
  int sceneChangeCnt = 0;
  std::int64_t lastInterSec = 0;
  std::int64_t lastVideoInterSec = 0;
  std::int64_t lastRewardVideoSec = 0;
  bool lastStartWasVideo = false;
  std::optional<std::string> lastStartKubun;
  std::optional<std::string> idfa;
};
