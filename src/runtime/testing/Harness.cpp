/*
 * Drives the runtime from test code by rebuilding the global runtime and stage, queueing input on
 * the stage's router and stepping the loop that delivers it. The gestures combine those queueing
 * calls with step(), so each returns after the frame that follows its release has run. The
 * runtime, the stage and the frame saver belong to the whole process, so a second harness made
 * while one lives resets the state the first is using.
 */
#include "runtime/testing/Harness.h"

#include "runtime/render/FrameShot.h"
#include "runtime/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Runtime.h"

namespace rt {

namespace {

// A local static is built at first use, so a saver can be installed during another file's static
// initialisation, whatever the order.
Harness::FrameSaver& frameSaver() {
  static Harness::FrameSaver saver;
  return saver;
}

}  // namespace

// The trace capture is made in the initialiser list, ahead of both resets, so it already exists
// while the runtime and stage are rebuilt.
Harness::Harness(double fps) : trace_(std::make_unique<TraceCapture>()) {
  Runtime::reset(true);
  Stage::reset();
  stage_ = Stage::shared();
  stage_->setScreenSize(static_cast<int>(Stage::kDesignWidth), static_cast<int>(Stage::kDesignHeight));
  stage_->setScaleMode(ScaleMode::ShowAll);
  Runtime::get().loop().setFrameRate(fps);
  // Headless runs draw with the real renderer: it decodes the library's pictures, measures texts
  // and saves frames.
  Renderer::get();
  // Only an empty slot is filled, so a saver set earlier through setFrameSaver stays in use.
  if (!frameSaver()) frameSaver() = &FrameShot::save;
}

Harness::~Harness() {
  // Tear the app down while the trace is still captured.
  stage_.reset();
  // stage_ let go first, so the harness holds no reference that would keep the old stage alive
  // past this reset.
  Stage::reset();
  // Leave a usable runtime behind: a fresh loop with a fresh stage stepping on it.
  Runtime::reset(true);
  Stage::reset();
}

void Harness::step(int frames) {
  for (int i = 0; i < frames; ++i) Runtime::get().loop().stepFrame();
}

bool Harness::stepUntil(const std::function<bool()>& cond, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (cond()) return true;
    step();
  }
  // Counts the effect of the last frame; with maxFrames 0 no frame runs and cond is asked just
  // once.
  return cond();
}

void Harness::advanceMs(std::int64_t ms) { Runtime::get().loop().advanceBy(ms); }
std::uint64_t Harness::frames() const { return Runtime::get().loop().frameCount(); }
std::int64_t Harness::nowMs() const { return getTimer(); }

void Harness::press(Point p, int finger) { stage_->input().queueTouch(InputRouter::Phase::Down, finger, p); }
void Harness::move(Point p, int finger) { stage_->input().queueTouch(InputRouter::Phase::Move, finger, p); }
void Harness::release(Point p, int finger) { stage_->input().queueTouch(InputRouter::Phase::Up, finger, p); }
void Harness::hover(Point p) { stage_->input().queueHover(p); }
void Harness::leave() { stage_->input().queueLeave(); }
void Harness::typeText(std::string text) { stage_->input().queueText(std::move(text)); }
void Harness::backspace() { stage_->input().queueBackspace(); }

void Harness::tap(Point p) {
  press(p);
  step();
  release(p);
  step();
}

bool Harness::tapOn(std::string_view path) {
  DisplayObject* obj = find(path);
  if (!obj) return false;
  tap(centreOf(*obj));
  return true;
}

void Harness::drag(Point from, Point to, int frames) {
  // At least one move keeps the division below defined. From x = 0 to x = 100 in 4 frames, the
  // moves go to 25, 50, 75 and 100.
  frames = std::max(frames, 1);
  press(from);
  step();
  for (int i = 1; i <= frames; ++i) {
    const double t = static_cast<double>(i) / frames;
    move(from + (to - from) * t);
    step();
  }
  release(to);
  step();
}

void Harness::longPress(Point p, std::int64_t ms) {
  press(p);
  step();
  // The press was delivered by the step above, so the whole hold passes after the app has seen it.
  advanceMs(ms);
  release(p);
  step();
}

void Harness::twoFingers(Point a0, Point b0, Point a1, Point b1, int frames) {
  frames = std::max(frames, 1);
  press(a0, 0);
  press(b0, 1);
  step();
  for (int i = 1; i <= frames; ++i) {
    const double t = static_cast<double>(i) / frames;
    move(a0 + (a1 - a0) * t, 0);
    move(b0 + (b1 - b0) * t, 1);
    step();
  }
  release(a1, 0);
  release(b1, 1);
  step();
}

void Harness::pinch(Point centre, double fromDistance, double toDistance, int frames) {
  // Each finger sits half the distance from the centre: 100 to 200 around x = 300 takes them from
  // 250 and 350 to 200 and 400.
  const Point h0{fromDistance / 2, 0}, h1{toDistance / 2, 0};
  twoFingers(centre - h0, centre + h0, centre - h1, centre + h1, frames);
}

DisplayObject* Harness::find(std::string_view path) const {
  auto* root = stage_->documentRoot();
  if (path.empty()) return root;
  // The kind check guards the static_cast; a null root or one of another kind falls through to the
  // stage's search.
  if (root && root->kind() == DisplayKind::Container) {
    if (auto* hit = static_cast<DisplayObjectContainer*>(root)->findByPath(path)) return hit;
  }
  return stage_->findByPath(path);
}

Point Harness::centreOf(const DisplayObject& obj) {
  // Bounds are asked for in the stage's own space, the one press() takes; an object off the stage
  // passes null instead.
  const Rectangle r = obj.getBounds(obj.stage() ? static_cast<const DisplayObject*>(obj.stage()) : nullptr);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

void Harness::setFrameSaver(FrameSaver saver) { frameSaver() = std::move(saver); }

bool Harness::saveFrame(const std::string& pngPath) {
  if (!frameSaver()) {
    rt::trace("[Harness] <ERROR> saveFrame @ no frame saver installed (the renderer installs one)");
    return false;
  }
  return frameSaver()(*stage_, pngPath);
}

}  // namespace rt
