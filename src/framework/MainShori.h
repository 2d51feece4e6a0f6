// The lifecycle service (`mainShori` of Main; shori: handling). It sets the runtime up at start-up,
// fits the 640 x 1120 design area to the screen and publishes the display metrics, creates and
// holds the platform services, suspends and resumes the whole game (on the runtime's deactivate
// and activate events, and around the app-initiated pauses of the share sheet and full-screen
// video adverts), restarts at the title after 15 minutes or more away, shows the resume
// interstitial, and ends the game on the runtime's exiting event.
//
// Two values make its state: chudanFlg of Main (1 while suspended, the frame rate then 0) and
// chudanSystemFlg (an app-initiated pause is open: the runtime's own focus events are ignored and
// its end brings neither a reboot nor the resume interstitial).
#pragma once

#include <memory>
#include <string>

#include "framework/SystemBaseClass.h"
#include "runtime/core/EventDispatcher.h"

class Main;
class MyAnalytics;
class MyNotifications;
class MyOptIn;
class MyPushNotifications;
class MyShare;
class MyTenjin;

class MainShori : public SystemBaseClass {
 public:
  // The first one made is the instance; later ones stay inert. Made before Main registers, so it
  // takes the application object in init().
  MainShori();
  ~MainShori() override;

  static MainShori* instance() { return instance_; }

  // The runtime version (the last "/" piece of the descriptor's namespace; "0" without one) and
  // the game's version ("" without one), from the application descriptor.
  static std::string getRtmVerFromManifest();
  static std::string getAppVerFromManifest();

  // Start-up step 3 of Main: runtime set-up, screen fitting, the platform services, the listeners.
  void init(bool enableDebugLog = false);

  // Resume. The runtime's activate event calls it with false; the default ends an app-initiated
  // pause.
  void activate(bool fromSystem = true);
  // Suspend. The runtime's deactivate event calls it with false; the default opens an
  // app-initiated pause.
  void deactivate(bool fromSystem = true);
  // The runtime's exiting event: the services end and the application object says so.
  void exit() override;
  // Back to the title scene.
  void reboot(Main* app);
  // An app-initiated pause, opened and ended (both arguments are ignored).
  static void _chudan(Main* app = nullptr, bool flag = false);
  static void _active(Main* app = nullptr, int seconds = 900);

  // The advertising identifier from the opt-in chain, passed on to attribution and the adverts.
  void idfaCompletionCallback(const std::string& idfa);

  // The screen fitting, given the design area W x H as show-all reports it and the screen's pixel
  // size rX x rY. On the desktop the visible area is the design area itself.
  struct Fit {
    int displayWidth = 640;
    int displayHeight = 1120;
    double originalDisplayWidth = 640;
    double originalDisplayHeight = 1120;
    double screenScale = 1;
    bool kuroobi = false;
  };
  static Fit fitScreen(double W, double H, double rX, double rY, bool desktop, int displayHeightMax,
                       bool useFillBlack);

  // --- class-wide values, read by the scene controller and the advert placement ---
  static bool chudanSystemFlg;  // an app-initiated pause is open
  static bool kuroobiFlg;       // kuroobi: black bars; the scene controller draws them
  static bool USE_FILL_BLACK;   // asks for the bars on screens taller than the cap
  // Stage size in device pixels (no scaling), the fit before the desktop and cap corrections,
  // device pixels per design unit, and the screen size the fitting used.
  static double STAGE_WIDTH, STAGE_HEIGHT;
  static double originalDisplayWidth, originalDisplayHeight;
  static double screenScale;
  static double screenResolutionX, screenResolutionY;
  static std::string vNo;  // the application's version

  // --- the platform services, for the rest of the game ---
  std::unique_ptr<MyOptIn> optIn;
  std::unique_ptr<MyAnalytics> analytics;
  std::unique_ptr<MyShare> share;
  std::unique_ptr<MyPushNotifications> pushNotification;
  std::unique_ptr<MyNotifications> notification;
  std::unique_ptr<MyTenjin> tenjin;

 private:
  void fitToScreen();
  bool rebootCheck();
  void showInterAd();
  void soundCheckLoop();
  void removeSoundCheck();
  std::string banner(const std::string& word, bool fromSystem) const;

  rt::ListenerId soundCheck_ = 0;
  static MainShori* instance_;
};
