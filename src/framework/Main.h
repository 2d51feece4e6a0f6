// The application object: the configuration of the game, the display metrics, the frame rate and
// the frame counts derived from it, the suspension flag, the stage to open next, and the one save
// store. Every other class reaches it through Main::getInstance().
//
// For now the constructor only registers the instance. The start-up sequence (services, screen
// fitting, first-run save data, the first scene) comes later and is built into this same class;
// the display-root base and the service fields come with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "savedata/BaseSharedObject.h"

class Main {
 public:
  // Registers this object unless another application object is registered already; a second
  // construction then changes nothing and the first stays the instance.
  Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;
  virtual ~Main();

  // The registered application object; none (nullptr) before it has registered.
  static Main* getInstance();

  // Sets the frame counts from fps (cut toward zero); done once at start-up, later changes of fps
  // do not recompute them.
  void computeFrameCounts();

  // Configuration and state, all public as the rest of the game reads and writes them.
  int appID = 126;
  std::string appName = "クミパ.ラグーン";
  // The save store's name and the prefix of its files, of the database files and saved pictures.
  std::string appPrefix = "kumipa2";
  // Host of the API server ("host" or "host:port"); a setting, empty until one is given.
  std::string domain;
  std::string push_client_id = "1";
  // Host of the push-registration server; a setting, empty until one is given.
  std::string push_domain;
  // The one save store of the game; opened at start-up.
  std::shared_ptr<BaseSharedObject> so;
  // chudan: suspended. 1 while the application is suspended.
  int chudanFlg = 0;
  // Frames per second; every frame count of the game derives from it.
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
  // World and stage that the puzzle scene opens next (0: none chosen).
  int NEXT_WORLD = 0;
  int NEXT_STAGE = 0;
  // The store link's last path segment and the push application id.
  std::string scheme = "qm-" + appPrefix;
  std::string push_app_id = scheme;

 private:
  static Main* instance_;
};
