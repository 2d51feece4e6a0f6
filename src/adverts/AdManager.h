// The advert coordinator (`adManager` of Main): the one advert object that the framework and the
// scenes talk to. It has two faces: toward the scenes and pop-ups (the banner and rectangle
// requests, the rewarded video, the in-house starts and the modal-advert queries), and toward the
// framework (the interstitial counters and clocks, the switches that start-up sets, and the
// questions and requests of the scene controller and the lifecycle). Behind it the mediation
// controller (AppLovinMax) loads and plays the videos and places the banner and the one rectangle,
// which serves two places: the in-page one (the completion pop-up's) and the static
// interstitial's.
//
// A video pauses the app while it plays (the app-initiated pause) and resumes it before its one
// callback runs. The questions the scene controller asks and the rewarded-video pair are virtual so
// that the callers can be exercised against a scripted advert source (tests); such a source
// reports through willPlayRewardedAdCallback and finishedRewardedAdCallback, as the controller does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/SystemBaseClass.h"
#include "runtime/display/Point.h"

namespace rt {
class BitmapData;
class DisplayObject;
}  // namespace rt

class ApiHelper;
class AppLovinMax;
class Appjisha;
class Zengamen;
class InterAdMC;

class AdManager : public SystemBaseClass {
 public:
  // (isVideoAd, kubun): kubun is the interstitial kind (InterAdType).
  using InterAdHook = std::function<void(bool isVideoAd, const std::string& kubun)>;
  using VideoResultCallback = std::function<void(const std::string& result)>;

  explicit AdManager(bool enableDebugLog = false, IFLogger* logger = nullptr);
  ~AdManager() override;

  // --- what scenes and pop-ups call ---

  // The footer banner at the bottom centre. Refused in store-review and no-ads mode; otherwise
  // requested, and shown at once (or at its next load) unless the static interstitial is up.
  void showFooter();
  // Withdraws the banner request and hides the banner, in every mode.
  void closeFooter();
  // The one rectangle advert, centred on the target and as wide as it (the target's origin in
  // design units plus half its size); without a target the last place again. Refused in
  // store-review and no-ads mode.
  void showRectan(const rt::DisplayObject* target = nullptr);
  // Withdraws the in-page rectangle: hidden, or back onto the static interstitial when that is up.
  void closeRectan();
  bool isShownFooter() const { return _isShownFooter; }
  bool isShownRectan() const { return _isShownMRec; }
  // The in-page rectangle's place, in design units.
  rt::Point rectanCenter() const { return mrecCenterPoint; }
  double rectanWidth() const { return mrecWidth; }

  // A rewarded video is loaded and can be played.
  virtual bool isReadyRewardedAd();
  // Plays a rewarded video; the callback runs once with "finished", "canceled" or "failed".
  // With none ready it runs with "failed" before this returns, and nothing pauses.
  virtual void playRewardedAd(const std::string& eventName, VideoResultCallback callback);
  // sinsa check: adverts may be shown (store-review mode is off; no-ads mode does not count).
  bool sinsaCheck() const;
  // The in-house full screen, counted in zengamenCnt, and the in-house wall; neither is refused in
  // store-review or no-ads mode. Each closes the static interstitial and drops the other, hides the
  // banner and the rectangle (their requests stay) and starts its clip, made when there is none;
  // when it stops, unHideAllAds shows again what is requested.
  void _start_jishaZengamen();
  void _start_jishaWall();
  // Stops the clip when it is started (its stop hook runs), takes it off the display root and
  // drops it (with its web view); nothing when there is none. The static interstitial's show, a
  // video and closeAllAdsAndJisha use them too.
  void _stop_jishaZengamen();
  void _stop_jishaWall();
  virtual bool _is_disp_jishaWall() const;
  // The clips while they exist (tests and the save store's dialog look at them).
  Zengamen* jishaZengamenClip() const { return jishaZengamen.get(); }
  Appjisha* jishaWallClip() const { return jishaWall.get(); }

  // --- what an advert source reports about the rewarded video ---

  // Just before the video shows: the in-house adverts and the static interstitial close and the
  // app pauses itself (no frames; the scene gets _chudan).
  void willPlayRewardedAdCallback();
  // The video has ended: the app resumes, then the pending callback runs once with the result.
  void finishedRewardedAdCallback(const std::string& result);
  // The same pair for the interstitial video; a tap on either video.
  void willPlayInterstitialCallback();
  void finishedInterstitialCallback(const std::string& result);
  void tapVideoAdCallback();

  // --- what start-up, the scene controller and the lifecycle call ---

  // jisha: our own (in-house adverts); zengamen: full screen.
  void useJishaZengamen(double backdropAlpha = 0.6);
  // The in-house wall and its three library pictures (backdrop, close button, title), by symbol
  // name: they are decoded when the wall is first made, not at start (the backdrop alone is a
  // full-screen picture). A name the library lacks leaves that picture out.
  void useJishaWall(std::string backdrop, std::string closeButton, std::string title);
  // Makes the static interstitial overlay (on Main, hidden) and keeps the hooks run when an
  // interstitial starts and ends.
  void useInterAdMC(InterAdHook startHook = {}, InterAdHook endHook = {});
  // houchi: idle. The overlay's idle trigger; -1 keeps the idle time.
  void setHouchiOn(bool on, int seconds = -1);
  // chudan fukki: return from the background. The resume trigger, kept with the overlay.
  void setChudanFukkiOn(bool on);
  bool getChudanFukkiOn() const { return chudanFukkiOn; }
  // The overlay, once made.
  InterAdMC* interAd() const { return interAdMC.get(); }

  // Scene changes and whole seconds since the last interstitial reset; seconds since the last
  // rewarded video that finished (or construction).
  int getLastInterChangeCnt() const { return sceneChangeCnt; }
  int getLastInterSec() const;
  int getLastRewardVideoSec() const;
  void addSceneChangeCnt();
  void resetInterAdCondition();
  void reset();
  void onActivate() override;

  // sinsa: store review. Only iOS asks; off until the answer comes.
  virtual bool isSinsaMode() const;
  // The save key "noad" is 1.
  virtual bool isNoAdMode() const;
  virtual bool isReadyInterstitial();
  // The rectangle is loaded and adverts may be shown (neither mode holds); the same answer.
  virtual bool isReadyRectan() const;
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
  // Remembers what started and runs Main's start hook; the end hook gets the flag and kind of the
  // last start, then the kind is forgotten.
  void callInterAdStartCallback(bool isVideoAd, const std::string& kubun);
  void callInterAdEndCallback();
  // After every close of the overlay; nothing more to do.
  void interAdClosedCallback() {}
  virtual void hideAllAds();
  // With the overlay's rectangle requested only that one shows again; otherwise the banner and the
  // in-page rectangle that are requested.
  virtual void unHideAllAds();
  // The rectangle onto the static interstitial's placeholder (refused in store-review and no-ads
  // mode), and back: to the in-page place when that is requested, else hidden.
  void showInterAdRectan(const rt::DisplayObject* target = nullptr);
  void closeInterAdRectan();
  virtual void closeAllAdsAndJisha();
  // The overlay's close when it is shown.
  void _stop_interAdMC();
  // The advertising identifier from the opt-in chain; only a change is passed on.
  void setIDFA(const std::string& idfa);
  // The mediation controller.
  AppLovinMax* mediation() const { return maxAd.get(); }

  // In-house full-screen adverts started in this run.
  int zengamenCnt = 0;

 protected:
  // Starts the ready rewarded video; false when it could not.
  virtual bool startRewardedAd();

 private:
  static std::int64_t nowSec();
  // The place of a target: its origin in design units plus half its size, and its width.
  static void placeOf(const rt::DisplayObject* target, rt::Point& center, double& width);
  bool adsRefused(const char* op) const;
  // What the advert source is asked to do with the banner and the one rectangle.
  void bannerShow();
  void bannerHide();
  void rectanShowAt(rt::Point center, double width);
  void rectanHide();
  void willPlayVideo();
  // Store-review mode: asked of the API host on iOS; elsewhere off with a line.
  void sinsaCheckStart();
  void sinsaAnswer(const std::string& response);
  // The app resumes, the event of a watched video is queued ("IS-" or "RV-" and the event name,
  // when `counts`), then the pending callback runs once.
  void endVideo(const std::string& result, std::string_view eventPrefix, bool counts);
  std::shared_ptr<Zengamen> makeZengamen();

  bool jishaZengamenOn = false;
  double jishaZengamenAlpha = 0.6;
  bool jishaWallOn = false;
  std::string wallBackdrop, wallClose, wallTitle;  // picture symbols
  std::shared_ptr<Zengamen> jishaZengamen;
  std::shared_ptr<Appjisha> jishaWall;
  InterAdHook interAdStartHook, interAdEndHook;
  std::shared_ptr<InterAdMC> interAdMC;
  bool chudanFukkiOn = false;
  // sinsa: store review. Decided once by the review-mode answer (iOS only).
  bool _isSinsaMode = false;
  std::unique_ptr<ApiHelper> sinsaApi;
  int sceneChangeCnt = 0;
  std::int64_t lastInterSec = 0;
  std::int64_t lastVideoInterSec = 0;
  std::int64_t lastRewardVideoMs = 0;
  bool lastStartWasVideo = false;
  std::optional<std::string> lastStartKubun;
  std::optional<std::string> idfa;
  // The request flags and the in-page rectangle's place.
  bool _isShownFooter = false;
  bool _isShownMRec = false;
  rt::Point mrecCenterPoint{0, 0};
  double mrecWidth = 0;
  // The overlay's rectangle: requested, and its place.
  bool isShownInterAdMRec = false;
  rt::Point interAdMRecCenterPoint{0, 0};
  double interAdMRecWidth = 0;
  // The video in progress: its event name and its one pending callback.
  std::optional<std::string> eventName;
  VideoResultCallback videoFinishedCallback;
  // The mediation controller, made with the coordinator.
  std::unique_ptr<AppLovinMax> maxAd;
};
