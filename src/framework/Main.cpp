#include "framework/Main.h"

#include "runtime/core/NumberText.h"

Main* Main::instance_ = nullptr;

Main::Main() {
  if (instance_) return;
  instance_ = this;
}

Main::~Main() {
  if (instance_ == this) instance_ = nullptr;
}

Main* Main::getInstance() { return instance_; }

void Main::computeFrameCounts() {
  fps_2 = fps * 2;
  fps_3 = fps * 3;
  fps_4 = fps * 4;
  fps_h = rt::toInt32(fps * 0.5);
  fps_h_h = rt::toInt32(fps * 0.25);
  fps_h_h_h = rt::toInt32(fps * 0.125);
}
