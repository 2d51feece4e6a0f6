// One flight of a sprite along a quadratic curve from a start to an end point, with the control
// point at their midpoint (so the path is the straight line). Every step shrinks the remaining
// length by a factor, so the sprite covers a fixed share of the way left each frame and slows as
// it arrives: a carried part into its place (0.5), back to the strip (0.6), the completion
// pop-up's key (0.85). The flight ends in the step that leaves less than one unit.
#pragma once

#include <cmath>

#include "runtime/display/Point.h"

struct Flight {
  rt::Point startPoint;
  rt::Point chukeiPoint;  // chukei: relay (the control point)
  rt::Point endPoint;
  double dis = 0;
  double disMax = 0;

  void begin(rt::Point from, rt::Point to) {
    startPoint = from;
    endPoint = to;
    chukeiPoint = {(from.x + to.x) / 2, (from.y + to.y) / 2};
    disMax = dis = std::hypot(to.x - from.x, to.y - from.y);
  }

  // One step: the remaining length times factor, and the point on the curve there. A flight of
  // no length stands on its end point (its share of the way is 0 / 0).
  rt::Point step(double factor) {
    dis *= factor;
    if (disMax <= 0) return endPoint;
    const double u = dis / disMax;
    const double a = u * u;
    const double b = 2 * u * (1 - u);
    const double c = (1 - u) * (1 - u);
    return {a * startPoint.x + b * chukeiPoint.x + c * endPoint.x, a * startPoint.y + b * chukeiPoint.y + c * endPoint.y};
  }

  // Less than one unit left.
  bool ended() const { return std::trunc(dis) <= 0; }
};
