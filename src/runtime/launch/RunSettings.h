// What a run is asked to do, whichever runner drives it: how many frames, which frames to save as
// PNG, and the input to play. The game binary fills it once from the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/launch/InputScript.h"
#include "runtime/launch/LaunchOptions.h"

namespace rt {

struct RunSettings {
  // Frames to run. 0: headless, to the script's last frame (a single frame without a script); in
  // a window, until it is closed.
  std::uint64_t frames = 0;
  std::vector<LaunchOptions::Shot> screenshotsAt;
  std::string screenshotAtEnd;
  std::vector<ScriptedInput> script;

  // After a run that ended at frame `last`: writes a warning for each screenshot of a frame the run
  // never reached and answers whether there was one (a shot asked for and not made fails the run).
  bool reportShotsNotReached(std::uint64_t last) const;
};

}  // namespace rt
