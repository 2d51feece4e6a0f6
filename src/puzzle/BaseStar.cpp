/*
 * Moves a key sprite along its Flight; _init must come before _start, which reads the end point
 * back from flight.
 */
#include "puzzle/BaseStar.h"

BaseStar::BaseStar(std::string_view symbolName) : rt::MovieClip(symbolName) {
  setVisible(false);
  gotoAndStop(1);
}

void BaseStar::_init(rt::Point end) { flight.endPoint = end; }

void BaseStar::_start(rt::Point start) {
  stat = 1;
  setVisible(true);
  setX(start.x);
  setY(start.y);
  flight.begin(start, flight.endPoint);
}

void BaseStar::_loop() {
  if (stat != 1) return;
  const rt::Point p = flight.step(kFactor);
  setX(p.x);
  setY(p.y);
  if (flight.ended()) stat = 2;
}

void BaseStar::_owari() {
  stat = 0;
  setX(3000);
  setY(3000);
  setVisible(false);
}

// This clears the stored end point too, so another flight needs _init again.
void BaseStar::_remove() { flight = Flight{}; }
