// The gallery's pan and zoom controller: touch ends while it is stopped (through the opening and
// closing moves) end nothing, but the touch still leaves the touch list, so a finger pressed
// during the opening does not turn the first drag after it into a pinch about a stale point.
#pragma once

#include "screens/MultiDraggable.h"

class MyMultiDraggable : public MultiDraggable {
 public:
  using MultiDraggable::MultiDraggable;

 protected:
  void end(rt::TouchEvent& e) override;
};
