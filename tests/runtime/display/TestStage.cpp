/*
 * Gives display tests a fresh runtime and stage and turns simple calls into queued input.
 * Construction resets the runtime first, then the stage, and sets the rate on the new loop. Queued
 * input waits for a frame, so a press or move shows its effect only after step.
 */
#include "TestStage.h"

#include "runtime/core/Runtime.h"

using namespace rt;

TestStage::TestStage(double fps) {
  Runtime::reset(true);
  Stage::reset();
  Runtime::get().loop().setFrameRate(fps);
}

TestStage::~TestStage() {
  Stage::reset();
  Runtime::reset(true);
  Stage::reset();
}

void TestStage::step(int frames) {
  for (int i = 0; i < frames; ++i) Runtime::get().loop().stepFrame();
}

void TestStage::press(Point p, int finger) { stage().input().queueTouch(InputRouter::Phase::Down, finger, p); }
void TestStage::move(Point p, int finger) { stage().input().queueTouch(InputRouter::Phase::Move, finger, p); }
void TestStage::release(Point p, int finger) { stage().input().queueTouch(InputRouter::Phase::Up, finger, p); }
void TestStage::hover(Point p) { stage().input().queueHover(p); }
void TestStage::leave() { stage().input().queueLeave(); }

void TestStage::tap(Point p) {
  press(p);
  step();
  release(p);
  step();
}

// The fingers sit half the distance either side of c: 100 around x 320 gives 270 and 370.
void TestStage::pinch(Point c, double from, double to) {
  press({c.x - from / 2, c.y}, 0);
  press({c.x + from / 2, c.y}, 1);
  step();
  move({c.x - to / 2, c.y}, 0);
  move({c.x + to / 2, c.y}, 1);
  step();
  release({c.x - to / 2, c.y}, 0);
  release({c.x + to / 2, c.y}, 1);
  step();
}
