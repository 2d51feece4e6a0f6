/*
 * Turns mouse, wheel and finger calls into lists of pointer and touch events stamped with the
 * caller's frame. The mouse methods share the press point and the mirrored finger; wheel starts or
 * alters a pinch, which frame then plays one step a call; the finger methods map device fingers to
 * touch ids. Mirror, pinch and real fingers take their ids from one table and give them back on
 * lifting, so no two that are down share an id.
 */
#include "runtime/window/DesktopGestures.h"

#include <cmath>

namespace rt {

namespace {
using Kind = ScriptedInput::Kind;
ScriptedInput ev(std::uint64_t frame, Kind kind, int id, double x, double y, bool madeUp = false) {
  ScriptedInput e;
  e.madeUp = madeUp;
  e.frame = frame;
  e.kind = kind;
  e.id = id;
  e.x = x;
  e.y = y;
  return e;
}
}  // namespace

// With 1 and 3 in use it gives 2; with 1 to 3 in use the table grows and it gives 4. Index 0 is
// never handed out.
int DesktopGestures::takeId() {
  for (std::size_t i = 1; i < used_.size(); ++i) {
    if (!used_[i]) {
      used_[i] = true;
      return static_cast<int>(i);
    }
  }
  used_.push_back(true);
  return static_cast<int>(used_.size() - 1);
}

void DesktopGestures::freeId(int id) {
  if (id >= 1 && static_cast<std::size_t>(id) < used_.size()) used_[id] = false;
}

std::vector<ScriptedInput> DesktopGestures::mouseDown(double x, double y, bool ctrl, std::uint64_t frame) {
  std::vector<ScriptedInput> out;
  mouseX_ = x;
  mouseY_ = y;
  if (mouseDown_) return out;
  mouseDown_ = true;
  // Ctrl counts as it was at the press; a change during the drag has no effect.
  ctrl_ = ctrl;
  pressX_ = x;
  pressY_ = y;
  out.push_back(ev(frame, Kind::PointerDown, 0, x, y));
  return out;
}

std::vector<ScriptedInput> DesktopGestures::mouseMove(double x, double y, std::uint64_t frame) {
  std::vector<ScriptedInput> out;
  mouseX_ = x;
  mouseY_ = y;
  out.push_back(ev(frame, Kind::PointerMove, 0, x, y));
  if (mouseDown_ && ctrl_) {
    // A press at (100, 100) dragged to (130, 110) puts the mirrored finger at (70, 90). Once down,
    // it keeps following even if the drag comes back within the start distance.
    double mx = 2 * pressX_ - x, my = 2 * pressY_ - y;
    if (mirrorId_ >= 0) {
      out.push_back(ev(frame, Kind::TouchMove, mirrorId_, mx, my, true));
    } else if (std::hypot(x - pressX_, y - pressY_) >= kMirrorStartDistance) {
      mirrorId_ = takeId();
      out.push_back(ev(frame, Kind::TouchDown, mirrorId_, mx, my, true));
    }
  }
  return out;
}

std::vector<ScriptedInput> DesktopGestures::mouseUp(double x, double y, std::uint64_t frame) {
  std::vector<ScriptedInput> out;
  mouseX_ = x;
  mouseY_ = y;
  if (!mouseDown_) return out;
  if (mirrorId_ >= 0) {
    out.push_back(ev(frame, Kind::TouchUp, mirrorId_, 2 * pressX_ - x, 2 * pressY_ - y, true));
    freeId(mirrorId_);
    mirrorId_ = -1;
  }
  out.push_back(ev(frame, Kind::PointerUp, 0, x, y));
  mouseDown_ = false;
  ctrl_ = false;
  return out;
}

std::vector<ScriptedInput> DesktopGestures::wheel(double x, double y, int notches, std::uint64_t frame) {
  std::vector<ScriptedInput> out;
  // A pinch during a drag would be three fingers; the phone gesture it stands for has two.
  if (notches == 0 || mouseDown_) return out;
  double factor = notches > 0 ? kPinchStepFactor : 1 / kPinchStepFactor;
  int steps = kPinchStepsPerNotch * std::abs(notches);
  // With 2 steps left, a notch the same way makes 5; a notch the other way drops them and plays 3
  // in the new direction. The pinch keeps its first centre, wherever the cursor is now.
  if (pinching_) {
    // Further notches lengthen the pinch under way (or turn it round).
    pinch_.steps = pinch_.factor == factor ? pinch_.steps + steps : steps;
    pinch_.factor = factor;
    return out;
  }
  pinching_ = true;
  pinch_.cx = x;
  pinch_.cy = y;
  pinch_.half = kPinchStartHalf;
  pinch_.steps = steps;
  pinch_.factor = factor;
  for (int i = 0; i < 2; ++i) {
    pinch_.ids[i] = takeId();
    double sx = i == 0 ? -1 : 1;
    out.push_back(ev(frame, Kind::TouchDown, pinch_.ids[i], x + sx * pinch_.half, y, true));
  }
  return out;
}

std::vector<ScriptedInput> DesktopGestures::frame(std::uint64_t frame) {
  std::vector<ScriptedInput> out;
  if (!pinching_) return out;
  // Tested before the count goes down, so the last move and the lift fall in separate calls. One
  // notch inwards from 60 spreads each finger to 63.6, 67.4 and 71.5, and the fourth call lifts
  // both there.
  bool lift = pinch_.steps == 0;
  if (!lift) {
    pinch_.half *= pinch_.factor;
    --pinch_.steps;
  }
  for (int i = 0; i < 2; ++i) {
    double sx = i == 0 ? -1 : 1;
    out.push_back(ev(frame, lift ? Kind::TouchUp : Kind::TouchMove, pinch_.ids[i],
                     pinch_.cx + sx * pinch_.half, pinch_.cy, true));
    if (lift) freeId(pinch_.ids[i]);
  }
  if (lift) pinching_ = false;
  return out;
}

std::vector<ScriptedInput> DesktopGestures::fingerDown(std::int64_t finger, double x, double y,
                                                       std::uint64_t frame) {
  // A second down of a finger already held counts as a move, so it keeps its one id.
  if (fingers_.count(finger)) return fingerMove(finger, x, y, frame);
  int id = takeId();
  fingers_[finger] = {id, x, y};
  return {ev(frame, Kind::TouchDown, id, x, y)};
}

std::vector<ScriptedInput> DesktopGestures::fingerMove(std::int64_t finger, double x, double y,
                                                       std::uint64_t frame) {
  auto it = fingers_.find(finger);
  // An unknown finger gives nothing, such as one that releaseAll let go while it still touched the
  // screen.
  if (it == fingers_.end()) return {};
  it->second.x = x;
  it->second.y = y;
  return {ev(frame, Kind::TouchMove, it->second.id, x, y)};
}

std::vector<ScriptedInput> DesktopGestures::fingerUp(std::int64_t finger, double x, double y,
                                                     std::uint64_t frame) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return {};
  int id = it->second.id;
  fingers_.erase(it);
  freeId(id);
  return {ev(frame, Kind::TouchUp, id, x, y)};
}

std::vector<ScriptedInput> DesktopGestures::releaseAll(std::uint64_t frame) {
  std::vector<ScriptedInput> out;
  if (pinching_) {
    // With no steps left, the call to frame lifts both fingers at once instead of playing the
    // rest.
    pinch_.steps = 0;
    out = this->frame(frame);
  }
  for (const auto& [finger, f] : fingers_) {
    out.push_back(ev(frame, Kind::TouchUp, f.id, f.x, f.y));
    freeId(f.id);
  }
  fingers_.clear();
  // Lifts the mouse where it was last seen, the mirrored finger first; gives nothing when the
  // button is up.
  auto up = mouseUp(mouseX_, mouseY_, frame);
  out.insert(out.end(), up.begin(), up.end());
  return out;
}

}  // namespace rt
