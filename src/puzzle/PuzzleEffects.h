// The two small effect clips of the puzzle: PartsHamari, the snap when a part settles into its
// place (18 frames), and RunnerTori, the flash when a part is taken off the strip (14 frames).
// Each plays once from frame 1 where it is shown and, on its last frame, stops, hides itself and
// parks off screen; a clip on its last frame is idle. The scene keeps a pool of five of each.
#pragma once

#include <string_view>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Point.h"

class PuzzleEffect : public rt::MovieClip {
 public:
  // Shows the effect at a point and plays it from frame 1.
  void playAt(rt::Point p);
  bool idle() const { return currentFrame() == totalFrames(); }

  static constexpr double kParkX = 4000;
  static constexpr double kParkY = 4000;

 protected:
  // Made from its symbol, hidden and parked, stopped on its last frame.
  explicit PuzzleEffect(std::string_view symbol);
};

// hamari: fitting into place.
class PartsHamari : public PuzzleEffect {
 public:
  PartsHamari() : PuzzleEffect("PartsHamari") {}
  static constexpr int kLastFrame = 18;
};

// runner tori: taken from the runner (the strip).
class RunnerTori : public PuzzleEffect {
 public:
  RunnerTori() : PuzzleEffect("RunnerTori") {}
  static constexpr int kLastFrame = 14;
};
