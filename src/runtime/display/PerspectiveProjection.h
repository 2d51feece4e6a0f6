// A perspective projection set on a display object. The 2D renderer stores it and draws nothing
// differently: no object of the game is moved in depth.
#pragma once

#include "runtime/display/Point.h"

namespace rt {

struct PerspectiveProjection {
  double fieldOfView = 55;   // degrees
  Point projectionCenter{};  // design units
};

}  // namespace rt
