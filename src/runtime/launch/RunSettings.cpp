/*
 * Tells which requested screenshots lay beyond the frame a run ended at.
 */
#include "runtime/launch/RunSettings.h"

#include "runtime/core/Trace.h"

namespace rt {

bool RunSettings::reportShotsNotReached(std::uint64_t last) const {
  bool missed = false;
  for (const auto& shot : screenshotsAt) {
    // A shot of the last frame itself counts as reached.
    if (shot.frame <= last) continue;
    trace("[Run] <WARNING> screenshot @ frame " + std::to_string(shot.frame) + " was never reached (the run ended at frame " +
          std::to_string(last) + "); " + shot.file + " not written");
    missed = true;
  }
  return missed;
}

}  // namespace rt
