// One difficulty star of the stage select's star overlay: empty (picture 1) or filled (2).
#pragma once

#include "runtime/display/MovieClip.h"

class SelectStar : public rt::MovieClip {
 public:
  // Shows the empty star, centred; transparent to taps.
  SelectStar();
  // Shows picture "star_" + n, centred.
  void _change_star(int n);
  void _remove();
  // The picture shown (1 or 2; 0 none).
  int shown() const { return shown_; }

 private:
  int shown_ = 0;
};
