// Runs the game in a desktop window on the real clock: SDL's events become the stage's input and
// the app's lifecycle notices, the frame loop is pumped and slept as it answers, and each frame
// in which the display list changed is drawn by the renderer and shown (a still screen costs
// neither drawing nor uploading). Optionally records what the player did as an input script,
// saves chosen frames as PNG, and stops after a number of frames.
#pragma once

#include <cstdint>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/FrameLoop.h"
#include "runtime/display/BitmapData.h"
#include "runtime/launch/AppLifecycle.h"
#include "runtime/window/DesktopGestures.h"
#include "runtime/launch/InputFeed.h"
#include "runtime/launch/RunSettings.h"
#include "runtime/window/SdlWindow.h"

namespace rt {

class Stage;

class DesktopRunner {
 public:
  struct Settings {
    std::string title = "クミパ.ラグーン";
    RunSettings run;  // its script is played on top of the player's input
    std::string recordFile;
    std::uint64_t seed = 0;  // the run's random seed, written first into the record
  };

  // The stage and the runtime's loop must be the live ones (on the system clock).
  DesktopRunner(Stage& stage, Settings settings);
  ~DesktopRunner();

  // Opens the window; false with a message when there is no display.
  bool open(std::string& error);
  // Runs until the window is closed (or run.frames): answers the exit status.
  int run();

  SdlWindow& window() { return *window_; }
  AppLifecycle& lifecycle() { return lifecycle_; }
  // How many frames were drawn and shown: a frame in which nothing changed is not.
  std::uint64_t framesDrawn() const { return framesDrawn_; }
  // Tests: called after each frame, drawn or not, with its number.
  void setFrameHook(std::function<void(std::uint64_t frame)> hook) { hook_ = std::move(hook); }

 private:
  void handleEvents();
  void give(const std::vector<ScriptedInput>& events);
  // Draws and shows the stage; a frame (not a paused tick) also takes its screenshots.
  void renderFrame(bool paused);

  Stage& stage_;
  Settings settings_;
  std::unique_ptr<SdlWindow> window_;
  AppLifecycle lifecycle_;
  InputFeed feed_;
  DesktopGestures gestures_;
  std::unique_ptr<BitmapData> frame_;
  std::ofstream record_;
  std::size_t scriptAt_ = 0;
  StepId renderStep_ = 0;
  StepId pausedRenderStep_ = 0;
  std::uint64_t pinchFrame_ = 0;
  bool saveFailed_ = false;
  std::uint64_t drawnVersion_ = 0;
  double drawnScale_ = 0;
  std::uint64_t framesDrawn_ = 0;
  std::function<void(std::uint64_t)> hook_;
};

}  // namespace rt
