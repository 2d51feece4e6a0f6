// A picture of what the stage's screen shows, one pixel per stage unit (the same pixels the window
// shows at design size), for screenshots, bug reports and tests.
#pragma once

#include <memory>
#include <string>

#include "runtime/display/BitmapData.h"

namespace rt {

class Stage;

class FrameShot {
 public:
  static std::unique_ptr<BitmapData> capture(const Stage& stage, double scale = 1);
  // Renders and writes a PNG; false (with a trace line) when the file cannot be written.
  static bool save(Stage& stage, const std::string& pngPath);
};

}  // namespace rt
