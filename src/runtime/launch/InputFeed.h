// Hands scripted input (from the window, or from a script file) to the stage: the pointer and
// fingers to its input router, focus and closing to the app's lifecycle. The one place where the
// script's words meet the stage, so a recorded run replays the same way it was played.
#pragma once

#include <functional>
#include <string>

#include "runtime/launch/InputScript.h"

namespace rt {

class AppLifecycle;
class Stage;

class InputFeed {
 public:
  InputFeed(Stage& stage, AppLifecycle& lifecycle) : stage_(stage), lifecycle_(lifecycle) {}
  void deliver(const ScriptedInput& e);
  // Writes the stage as a PNG for a screenshot line (the runner's renderer); false on failure.
  using ScreenshotSaver = std::function<bool(Stage&, const std::string& pngPath)>;
  void setScreenshotSaver(ScreenshotSaver saver) { saver_ = std::move(saver); }
  // A screenshot line could not be written.
  bool screenshotFailed() const { return screenshotFailed_; }

 private:
  Stage& stage_;
  AppLifecycle& lifecycle_;
  bool pointerHeld_ = false;
  bool screenshotFailed_ = false;
  ScreenshotSaver saver_;
};

}  // namespace rt
