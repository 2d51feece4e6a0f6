/*
 * Drops a stopped controller's touches at a touch end, without ending a gesture.
 */
#include "screens/MyMultiDraggable.h"

void MyMultiDraggable::end(rt::TouchEvent& e) {
  if (!running()) {
    touchReset();
    return;
  }
  MultiDraggable::end(e);
}
