/*
 * Plays table steps on a box, measured from the height kept at first use so that repeated drops do
 * not add up.
 */
#include "screens/BoxDropIn.h"

void BoxDropIn::keepRest(const rt::DisplayObject& box) {
  if (restKnown_) return;
  restY_ = box.y();
  restKnown_ = true;
}

void BoxDropIn::start(rt::DisplayObject& box) {
  keepRest(box);
  stat_ = 1;
  step_ = 0;
  box.setVisible(true);
}

void BoxDropIn::reset(rt::DisplayObject& box) {
  keepRest(box);
  stat_ = 0;
  box.setVisible(false);
}

void BoxDropIn::loop(rt::DisplayObject& box) {
  if (stat_ == 0) return;
  keepRest(box);
  if (step_ < kSteps) {
    // Counted up first, so entries 1 to 11 are used; with rest at 200, step 1 gives y = 166.
    ++step_;
    box.setY(restY_ + MOVE_Y[step_]);
    box.setAlpha(MOVE_ALPHA[step_]);
    box.setScaleY(MOVE_SCALEY[step_]);
  }
  if (step_ >= kSteps) stat_ = 2;
}
