// The headless harness: runs the app on the virtual clock with no window, for tests and tools.
// It resets the runtime and the stage, lets a test make the document root, steps frames, injects
// pointer gestures at design coordinates, finds display objects by path and reads the trace.
//
// Input timing: injected input is queued and delivered in the Input phase of the next frame, as a
// real backend's would be. Each gesture below runs the frames it needs: a tap is a press in one
// frame and the release in the next, a drag one move per frame. Handlers that defer their work by
// a timer (the tap registry's 1 ms callbacks) run early in the following step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/core/Trace.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Point.h"
#include "runtime/display/Stage.h"

namespace rt {

class Harness {
 public:
  // A fresh runtime on the virtual clock at the frame rate, a fresh stage (show-all on a screen of
  // the design size), and a trace capture that lasts as long as the harness.
  explicit Harness(double fps = 24);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Stage& stage() { return *stage_; }
  // Makes the document root (see Stage::createRoot).
  template <class T, class... A>
  std::shared_ptr<T> start(A&&... args) {
    return stage_->createRoot<T>(std::forward<A>(args)...);
  }

  // --- time ---
  void step(int frames = 1);
  // Steps until cond holds (checked before each frame); answers whether it did within maxFrames.
  bool stepUntil(const std::function<bool()>& cond, int maxFrames = 1000);
  // Moves the virtual clock, running the timers and frames that fall due.
  void advanceMs(std::int64_t ms);
  std::uint64_t frames() const;
  std::int64_t nowMs() const;

  // --- input, at design (stage) coordinates ---
  void press(Point p, int finger = 0);
  void move(Point p, int finger = 0);
  void release(Point p, int finger = 0);
  void hover(Point p);
  void leave();
  // Typing on the keyboard: text into the focused input field, and the backspace key (delivered
  // in the next frame's input phase, as a press is).
  void typeText(std::string text);
  void backspace();
  // Press, one frame, release, one frame.
  void tap(Point p);
  // Taps the centre of an object's stage bounds; false (and no tap) when the path finds nothing.
  bool tapOn(std::string_view path);
  // Press at from, `frames` moves in equal steps one per frame ending at to, release at to.
  void drag(Point from, Point to, int frames = 10);
  // Press, hold for ms of virtual time without moving, release.
  void longPress(Point p, std::int64_t ms);
  // Two fingers moving from (a0, b0) to (a1, b1) in `frames` steps: both press in one frame, move
  // together, and lift in one frame (the first finger is the primary one).
  void twoFingers(Point a0, Point b0, Point a1, Point b1, int frames = 10);
  // Two fingers on a horizontal line through centre, spreading (or closing) from one distance to
  // the other.
  void pinch(Point centre, double fromDistance, double toDistance, int frames = 10);

  // --- the display list ---
  // By a dotted path of instance names, from the document root ("menu_mc._obi.otoBtn"); a path
  // that the root does not answer is tried from the stage. An empty path is the root.
  DisplayObject* find(std::string_view path) const;
  template <class T>
  T* findAs(std::string_view path) const {
    return dynamic_cast<T*>(find(path));
  }
  static Point centreOf(const DisplayObject& obj);

  // --- the trace ---
  const TraceCapture& traceLog() const { return *trace_; }
  bool traced(std::string_view fragment) const { return trace_->contains(fragment); }

  // --- pictures of frames ---
  // The renderer installs the saver; saveFrame answers false (and traces) while there is none.
  using FrameSaver = std::function<bool(Stage&, const std::string& pngPath)>;
  static void setFrameSaver(FrameSaver saver);
  bool saveFrame(const std::string& pngPath);

 private:
  std::unique_ptr<TraceCapture> trace_;
  std::shared_ptr<Stage> stage_;
};

}  // namespace rt
