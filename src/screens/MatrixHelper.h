// The translation of a one-finger pan, worked out from where the fingers were at the touch-down
// and where they are now. With two fingers there is no pan (the pinch moves the target then).
#pragma once

#include <optional>

#include "runtime/display/Matrix.h"
#include "runtime/display/Point.h"

class MatrixHelper {
 public:
  // The reference (at the last touch-down) and current positions of the first finger, and of
  // the second while one is listed.
  struct Fingers {
    rt::Point ref1, cur1;
    std::optional<rt::Point> ref2, cur2;
  };

  // None while both second-finger positions are present; else slideMatrix of the first finger.
  static std::optional<rt::Matrix> deltaMatrixArray(const Fingers& f, double easing);
  // A pure translation by (to - from) x easing.
  static rt::Matrix slideMatrix(rt::Point from, rt::Point to, double easing);
};
