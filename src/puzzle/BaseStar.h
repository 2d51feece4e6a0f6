// A key sprite that flies: from a start point to an end point (both in its parent's coordinates)
// on the flight of the carried parts, covering 15 % of the way left each frame, so it slows as it
// arrives. A new key sprite is hidden and stopped on frame 1.
#pragma once

#include <string_view>

#include "puzzle/Flight.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Point.h"

class BaseStar : public rt::MovieClip {
 public:
  explicit BaseStar(std::string_view symbolName);

  // The end point of the next flight.
  void _init(rt::Point end);
  // Launches from the start point: shown, placed there, stat 1.
  void _start(rt::Point start);
  // One step of the flight while it flies; stat 2 once it has arrived.
  void _loop();
  // Idle again: stat 0, hidden and parked at (3000, 3000).
  void _owari();
  // 0 idle, 1 flying, 2 arrived.
  int _is_stat() const { return stat; }
  virtual void _remove();

  // The share of the remaining way left after each step.
  static constexpr double kFactor = 0.85;

 protected:
  int stat = 0;
  Flight flight;
};
