// A fresh runtime on the virtual clock with a fresh stage, for the display tests (which link the
// display library only; the full harness lives in runtime/headless).
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "runtime/core/Trace.h"
#include "runtime/display/Stage.h"

class TestStage {
 public:
  explicit TestStage(double fps = 24);
  ~TestStage();

  rt::Stage& stage() { return rt::Stage::get(); }
  template <class T, class... A>
  std::shared_ptr<T> start(A&&... args) {
    return stage().createRoot<T>(std::forward<A>(args)...);
  }
  void step(int frames = 1);

  void press(rt::Point p, int finger = 0);
  void move(rt::Point p, int finger = 0);
  void release(rt::Point p, int finger = 0);
  void hover(rt::Point p);
  void leave();
  void tap(rt::Point p);
  // Both fingers press, move once to their end points, and lift, one frame each.
  void pinch(rt::Point centre, double fromDistance, double toDistance);

  bool traced(std::string_view fragment) const { return trace_.contains(fragment); }

 private:
  rt::TraceCapture trace_;
};
