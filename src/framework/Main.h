// The application object: the display root that the runtime creates on its stage when the game
// starts. It holds the configuration, the display metrics, the frame rate and the frame counts
// derived from it, the suspension flag, the stage to open next and one instance of every service;
// every other class reaches them through Main::getInstance(). Its constructor is the start-up
// sequence of the whole game and runs in a fixed order (Main.cpp). It also carries the
// interstitial policy that the scene controller asks on each scene change, the lifecycle hooks
// (they only log), two sound shortcuts and the sound-switch property.
//
// Made as the document root (rt::Stage::createRoot<Main>()), it runs the whole start-up. Made off
// the stage (tests and tools that only need the configuration and a store of their own), it only
// registers itself: the start-up needs the stage. Fixtures that need a bare root on the stage
// derive from it with Main(Bare).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"
#include "savedata/BaseSharedObject.h"

class AdManager;
class BitmapDataMaster;
class MainShori;
class MyClickManager;
class MyDB;
class Pro;
class SceneClass;
class SceneController;
class ServerAccessEvent;
class SoundMaster;
class Tables;
class TextManager;

class Main : public rt::MovieClip {
 public:
  // The start-up. A second application object changes nothing: the first stays the instance.
  Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;
  ~Main() override;

  // The registered application object; none (nullptr) before it has registered.
  static Main* getInstance();
  // Sound shortcuts through the sound service.
  static void playSE(const std::string& name);
  static void playBGM(const std::string& name);

  // The interstitial policy of a scene change (previous class or none, next class).
  bool interAdCheckCallback(const SceneClass* before, const SceneClass* next);

  // Hooks that only log. kubun: the interstitial kind.
  void appStartCallback();
  void interAdStartCallback(bool isVideoAd, const std::string& kubun);
  void interAdEndCallback(bool isVideoAd, const std::string& kubun);
  void activateCallback();
  void deactivateCallback();
  void exitCallback();
  void rebootCallback();
  void serverTimeUpdatedCallback(ServerAccessEvent& e);
  void _ad_disp_ok(rt::Event& e) {}
  void _ad_disp_ng(rt::Event& e) {}

  // The property over displayHeight.
  int displaynHeight() const { return displayHeight; }
  void displaynHeight(int value) { displayHeight = value; }
  // The sound switch: writing clamps to 0..1 and stores the save key "soundNg" (no flush);
  // reading gives the last value written here (0 at start).
  int soundNg() const { return _soundNg; }
  void soundNg(int value);

  // Sets the frame counts from fps (cut toward zero); once, at start-up.
  void computeFrameCounts();

  // --- configuration and state, in declared order ---
  int appID = 126;
  std::string appName = "クミパ.ラグーン";
  // The save store's name and the prefix of its files, of the database files and saved pictures.
  std::string appPrefix = "kumipa2";
  // Host of the API server ("host" or "host:port"); a setting (ServerSettings), empty when none.
  std::string domain;
  std::string push_client_id = "1";
  // Host of the push-registration server; a setting, empty when none.
  std::string push_domain;
  // The attribution service's key (a secret setting, never logged); empty when none is set.
  std::string tenjin_api_key;
  // Host of the game's web site (the privacy page); a setting, empty when none.
  std::string web_domain;
  // The outside ad network's host marker, which the in-house web adverts keep inside their view;
  // a setting, empty when none (nothing matches).
  std::string adNetworkMarker;
  // The one save store of the game; opened at start-up.
  std::shared_ptr<BaseSharedObject> so;
  // chudan: suspended. 1 while the application is suspended.
  int chudanFlg = 0;
  // Frames per second, from the runtime at start-up; every frame count of the game derives from it.
  int fps = 24;
  // Minutes away after which a resume restarts at the title.
  std::uint32_t rebootMinutes = 15;
  // The design area, in units.
  static constexpr int stageHeight = 1120;
  static constexpr int stageWidth = 640;
  // Visible size in design units after fitting the screen.
  int displayHeight = 1120;
  int displayWidth = 640;
  int displayHeightMax = 1270;
  // Frame counts of 2, 3 and 4 s and of 1/2, 1/4 and 1/8 s; 0 until computeFrameCounts().
  int fps_2 = 0;
  int fps_3 = 0;
  int fps_4 = 0;
  int fps_h = 0;
  int fps_h_h = 0;
  int fps_h_h_h = 0;
  int _soundNg = 0;
  // World and stage that the puzzle scene opens next (0: none chosen).
  int NEXT_WORLD = 0;
  int NEXT_STAGE = 0;
  // The store link's last path segment and the push application id.
  std::string scheme = "qm-" + appPrefix;
  std::string push_app_id = scheme;
  // The scene a reboot goes to; leaving it starts the opt-in chain.
  const SceneClass* titleSceneClass;

  // --- services, one each for the whole run ---
  std::unique_ptr<MainShori> mainShori;  // lifecycle
  std::unique_ptr<MyDB> myDB;            // install ping
  std::unique_ptr<AdManager> adManager;
  std::unique_ptr<SceneController> sceneController;
  std::unique_ptr<MyClickManager> myClickManager;  // taps
  std::unique_ptr<Pro> pro;                        // display offset
  std::unique_ptr<SoundMaster> soundMaster;
  std::unique_ptr<BitmapDataMaster> bitmapDataMaster;
  std::unique_ptr<Tables> _tables;
  std::unique_ptr<TextManager> textManager;

 protected:
  // For test fixtures that make an application object the document root themselves: it registers
  // as the real one does but runs none of the start-up, so the fixture sets up what it needs.
  struct Bare {};
  explicit Main(Bare);

 private:
  void startUp();
  // The save data of a first start (save key "ini" 0 or missing).
  void writeFirstRunData();
  static void info(const std::string& text);

  static Main* instance_;
  bool startedUp_ = false;
  bool useSqlStore_ = false;
};
