/*
 * Pans, pinches and flings a target, split between touch handlers and a frame step. start and
 * update only record fingers; play_loop queues the latest record, applies it as a pan or pinch
 * once it is due, and after a lift has the target settled. Settling is worked out ahead by
 * limitCheck as a list of positions in momentX and momentY, played one pair per frame. play_loop
 * does nothing until _start has been called, and a new touch discards both queues.
 */
#include "screens/MultiDraggable.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "runtime/core/Runtime.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TouchEvent.h"
#include "screens/MatrixHelper.h"

namespace {

// Frames that a fling or a pull back into the view lasts, with one queued position for each.
constexpr int kFlingSteps = 10;
constexpr double kMinPanStep = 10;     // a one-finger move shorter than this is ignored
constexpr std::int64_t kRestedMs = 80;  // a lift this long after the last move gets no fling
constexpr double kMinPinchStep = 2;    // a pinch change of this much or less is dropped
// Bit in limitCheckFlg: the gesture changed the scale, so its end must check the scale limits.
constexpr int kPinchMark = 2;

}  // namespace

MultiDraggable::MultiDraggable(const std::shared_ptr<rt::DisplayObject>& target,
                               rt::DisplayObject* eventSource)
    : _target(target), _eventTarget(eventSource), _stage(rt::Stage::shared()) {
  rt::Stage& stage = rt::Stage::get();
  stage.setTouchPointInput(true);
  if (eventSource) {
    // This listener and the leave listener last until _remove; those for moves and ends exist only
    // while a touch is down.
    beginId_ = eventSource->addEventListener(
        rt::events::TOUCH_BEGIN, [this](rt::Event& e) { start(static_cast<rt::TouchEvent&>(e)); }, 0, this);
  }
  leaveId_ = stage.addEventListener(rt::events::MOUSE_LEAVE, [this](rt::Event&) { leave(); }, 0, this);
  updateRect();
  if (target) _downMatrix = target->matrix();
}

MultiDraggable::~MultiDraggable() { _remove(); }

void MultiDraggable::updateRect() {
  // Bounds in the object's own coordinates, without its scale; limitCheck and fix multiply them by
  // the target's scale. They are not refreshed there, so call this again when the content changes
  // size.
  if (auto* t = eventTarget()) OBJECT_RECT = t->getBounds(t);
}

void MultiDraggable::setViewArea(double top, double bottom, double left, double right) {
  VIEW_STAGE_MIN_Y = std::min(top, bottom);
  VIEW_STAGE_MAX_Y = std::max(top, bottom);
  VIEW_STAGE_MIN_X = std::min(left, right);
  VIEW_STAGE_MAX_X = std::max(left, right);
}

// A pinch may go past the limits as far as the OVER values and is eased back afterwards: limits 1
// and 2 allow 0.5 to 3 meanwhile. This overwrites both OVER values, so setScaleLimitOver has to
// come after it.
void MultiDraggable::setScaleLimit(double min, double max) {
  SCALE_MIN = min;
  SCALE_MIN_OVER = min * 0.5;
  SCALE_MAX = max;
  SCALE_MAX_OVER = max * 1.5;
}

void MultiDraggable::setScaleLimitOver(double min, double max) {
  SCALE_MIN_OVER = min;
  SCALE_MAX_OVER = max;
}

void MultiDraggable::_start() {
  if (removed_) return;
  startFlg = 1;
}

// Queued settling positions are kept and play on after the next _start, unless a touch clears them
// first.
void MultiDraggable::_stop() {
  if (startFlg != 1) return;
  startFlg = 0;
  touchReset();
}

std::int64_t MultiDraggable::now() { return rt::getTimer(); }

// Fast start, slow finish: with b 0, c 1 and d 10, t 5 already gives about 0.87. A t beyond d is
// held at the end value.
double MultiDraggable::easeCircOut(double t, double b, double c, double d) {
  t = std::min(t, d);
  const double u = t / d - 1;
  return c * std::sqrt(1 - u * u) + b;
}

// --- touches ---

void MultiDraggable::listenMovesAndEnds() {
  auto stagePtr = _stage.lock();
  if (!stagePtr) return;
  rt::Stage& stage = *stagePtr;
  if (_eventTarget && moveId_ == 0) {
    moveId_ = _eventTarget->addEventListener(
        rt::events::TOUCH_MOVE, [this](rt::Event& e) { update(static_cast<rt::TouchEvent&>(e)); }, 0, this);
  }
  // Ahead of every other receiver: the capture phase reaches the stage first for a touch that
  // ends on any object; a touch that ends on the bare stage has the stage as its target.
  if (endCaptureId_ == 0) {
    endCaptureId_ = stage.addEventListener(
        rt::events::TOUCH_END, [this](rt::Event& e) { end(static_cast<rt::TouchEvent&>(e)); }, INT_MAX, this, true);
  }
  if (endAtStageId_ == 0) {
    endAtStageId_ = stage.addEventListener(
        rt::events::TOUCH_END,
        [this, at = &stage](rt::Event& e) {
          // Without this test a touch ending on a child would be handled here as well as in the
          // capture listener.
          if (e.target() == at) end(static_cast<rt::TouchEvent&>(e));
        },
        INT_MAX, this);
  }
}

void MultiDraggable::stopMovesAndEnds() {
  if (_eventTarget && moveId_ != 0) _eventTarget->removeEventListener(moveId_);
  moveId_ = 0;
  if (auto stage = _stage.lock()) {
    if (endCaptureId_ != 0) stage->removeEventListener(endCaptureId_);
    if (endAtStageId_ != 0) stage->removeEventListener(endAtStageId_);
  }
  endCaptureId_ = endAtStageId_ = 0;
}

// Takes a new reference for the gesture. Pan steps are measured from these finger positions and
// applied to this matrix, so the two must be taken together.
void MultiDraggable::resync() {
  auto target = _target.lock();
  if (target) _downMatrix = target->matrix();
  pts.clear();
  for (std::size_t i = 0; i < _downQueue.size() && i < 2; ++i) pts.push_back(_touches[_downQueue[i]]);
  lx = ly = 0;
}

void MultiDraggable::start(rt::TouchEvent& e) {
  // While the scale eases back to its limit, new touches are ignored.
  if (removed_ || shiftFlg == 2) return;
  if (_downQueue.empty()) listenMovesAndEnds();
  touchEndFlg = false;
  _downQueue.push_back(e.touchPointID());
  _touches[e.touchPointID()] = {e.stageX(), e.stageY()};
  // Queued positions belong to the old reference and would make the target jump if applied to the
  // new one.
  mouseLocus.clear();
  moment_x_log.fill(0);
  moment_y_log.fill(0);
  resync();
  // Makes the first pinch step take its own distance as the base, so the second finger's arrival
  // causes no zoom.
  if (_downQueue.size() == 2) lastDistUpdateFlg = true;
  clearMoments();
  momentIgnore = false;
  downTime = 0;
  locusUpdateCnt = 0;
}

void MultiDraggable::update(rt::TouchEvent& e) {
  const int id = e.touchPointID();
  auto at = std::find(_downQueue.begin(), _downQueue.end(), id);
  // Drops fingers that are not part of the gesture, such as one still down after another finger's
  // lift ended it.
  if (at == _downQueue.end()) return;
  const rt::Point p{e.stageX(), e.stageY()};
  const rt::Point last = _touches[id];
  // Measured from the last accepted position, which a refused move leaves alone, so slow movement
  // adds up: in steps of 4 the third one, at 12, gets through.
  if (_downQueue.size() == 1 && std::hypot(p.x - last.x, p.y - last.y) < kMinPanStep) return;
  _touches[id] = p;
  // Several moves within one frame overwrite each other here; play_loop queues just the last.
  locusUpdate = true;
  mx = p.x;
  my = p.y;
  mid = static_cast<int>(at - _downQueue.begin());
  lastUpdateTime = now();
  if (_downQueue.size() == 1) {
    if (downTime == 0) downTime = lastUpdateTime;
  } else {
    mouseLocus.clear();
    // play_loop does not reset this mark when the queue empties, unlike an ordinary downTime.
    downTime = kAllDue;
  }
}

void MultiDraggable::end(rt::TouchEvent&) { endGesture(); }

// The lift of any finger ends the whole gesture, even with others still down. lt is the time of
// the last move that play_loop has queued: with that at 1000, a lift at 1050 may fling and one at
// 1100 may not.
void MultiDraggable::endGesture() {
  if (_downQueue.size() > 1) {
    mouseLocus.clear();
    locusUpdate = false;
  }
  touchReset();
  if (now() - lt > kRestedMs) momentIgnore = true;
  touchEndFlg = true;
}

void MultiDraggable::leave() {
  if (removed_) return;
  touchReset();
  touchEndFlg = true;
}

void MultiDraggable::touchReset() {
  _downQueue.clear();
  stopMovesAndEnds();
}

// Also run by the destructor, so the flag makes a second call harmless. The listeners capture this
// and must not outlive it.
void MultiDraggable::_remove() {
  if (removed_) return;
  removed_ = true;
  startFlg = 0;
  if (_eventTarget && beginId_ != 0) _eventTarget->removeEventListener(beginId_);
  beginId_ = 0;
  stopMovesAndEnds();
  if (auto stage = _stage.lock(); stage && leaveId_ != 0) stage->removeEventListener(leaveId_);
  leaveId_ = 0;
  _downQueue.clear();
  _touches.clear();
  mouseLocus.clear();
  clearMoments();
  pts.clear();
  _downMatrix = {};
  _target.reset();
  _eventTarget = nullptr;
}

// --- the frame step ---

double MultiDraggable::delayFor(int n) const {
  // The delay in ms grows with the moves queued since touch-down. The integer division pairs them:
  // 3 and 4 give 30, 5 and 6 give 60, 9 and 10 give 120.
  if (n < 3) return 0;
  if (n >= 11) return 150;
  return 30.0 * ((n - 1) / 2);
}

void MultiDraggable::play_loop() {
  auto target = _target.lock();
  if (startFlg != 1 || !target) return;
  if (shiftFlg == 2) {
    shift_zoom_loop();
    // On the frame that finds the scale within its limits the flag is cleared, and play goes
    // straight on to the positions limitCheck has just queued.
    if (shiftFlg == 2) return;
  }
  // The positions are absolute, so a move made by other means during settling is overwritten. Both
  // queues are filled in pairs, which is why testing one is enough.
  if (!momentX.empty()) {
    target->setX(momentX.front());
    target->setY(momentY.front());
    momentX.pop_front();
    momentY.pop_front();
    _is_move = true;
    return;
  }
  frame_moment_x = frame_moment_y = 0;
  if (locusUpdate) {
    mouseLocus.push_back({{mx, my}, mid});
    lt = lastUpdateTime;
    ++locusUpdateCnt;
    locusUpdate = false;
  }
  const double delay = delayFor(locusUpdateCnt);
  // Due when the first move since the queue last emptied is as old as the delay: with no delay
  // that is the frame of the move itself, whose input comes at the frame's own time.
  if (downTime != 0 && static_cast<double>(now() - downTime) >= delay && !mouseLocus.empty()) {
    const Locus l = mouseLocus.front();
    mouseLocus.pop_front();
    applyLocus(l);
    if (mouseLocus.empty() && downTime != kAllDue) downTime = 0;
  }
  // Shifts the log so that slot 0 is the newest frame. Frames without movement log 0, so a resting
  // finger wears its speed away.
  std::rotate(moment_x_log.rbegin(), moment_x_log.rbegin() + 1, moment_x_log.rend());
  std::rotate(moment_y_log.rbegin(), moment_y_log.rbegin() + 1, moment_y_log.rend());
  moment_x_log[0] = frame_moment_x;
  moment_y_log[0] = frame_moment_y;
  // Waits for the queue to empty, so that delayed positions are applied before the target settles.
  if (touchEndFlg && mouseLocus.empty()) {
    touchEndFlg = false;
    _touchEndShori();
  }
}

void MultiDraggable::applyLocus(const Locus& l) {
  // The record holds one finger's position; the other finger's comes from _touches. A record from
  // any finger but the first stands for the second.
  const rt::Point first = l.k == 0 ? l.p : _touches[_downQueue.empty() ? 0 : _downQueue[0]];
  std::optional<rt::Point> second;
  if (l.k != 0) {
    second = l.p;
  } else if (_downQueue.size() > 1) {
    second = _touches[_downQueue[1]];
  }
  if (second) {
    pinchStep(first, *second);
  } else {
    panStep(first);
  }
}

void MultiDraggable::panStep(rt::Point first) {
  auto target = _target.lock();
  if (!target || pts.empty()) return;
  const auto t = MatrixHelper::deltaMatrixArray({pts[0], first, std::nullopt, std::nullopt}, 1);
  if (!t) return;
  // Applies the whole travel since the reference to the matrix saved with it, so rounding errors
  // do not build up from step to step.
  target->setMatrix(_downMatrix.concat(*t));
  if (lx != 0 && ly != 0) {
    frame_moment_x = t->tx - lx;
    frame_moment_y = t->ty - ly;
  }
  lx = t->tx;
  ly = t->ty;
  _is_move = true;
}

// Scales while keeping the content under the given screen point in place. With x 0, scale 1 and
// point 320, going to scale 2 sets x to 320 - 640 = -320. The x scale changes by the same factor,
// which keeps the proportions, and a y scale of 0 is refused because the factor divides by it.
void MultiDraggable::scaleAbout(double newScaleY, rt::Point screen) {
  auto target = _target.lock();
  if (!target || target->scaleY() == 0) return;
  const rt::Point content = target->matrix().inverted().transformPoint(screen);
  const double k = newScaleY / target->scaleY();
  target->setScaleX(target->scaleX() * k);
  target->setScaleY(newScaleY);
  target->setX(screen.x - content.x * target->scaleX());
  target->setY(screen.y - content.y * target->scaleY());
}

void MultiDraggable::pinchStep(rt::Point first, rt::Point second) {
  auto target = _target.lock();
  if (!target) return;
  const double dist = std::hypot(second.x - first.x, second.y - first.y);
  if (lastDistUpdateFlg) {
    last_dist = dist;
    lastDistUpdateFlg = false;
  }
  // The zoom centre is the midpoint at touch-down, not of the current positions, so moving both
  // fingers together does not pan.
  if (pts.size() >= 2) _center_gp = (pts[0] + pts[1]) * 0.5;
  _center = target->matrix().inverted().transformPoint(_center_gp);
  new_dist = dist;
  if (new_dist == last_dist) return;
  const double delta = new_dist - last_dist;
  // Moves on even if the change is dropped below, so small changes do not add up as short
  // one-finger moves do.
  last_dist = new_dist;
  if (std::abs(delta) <= kMinPinchStep) return;
  // With SCALE_SPEED 1, fingers 20 further apart scale by 1.2.
  const double f = 1 + delta / 100 * SCALE_SPEED;
  const double s = std::clamp(target->scaleY() * f, SCALE_MIN_OVER, SCALE_MAX_OVER);
  scaleAbout(s, _center_gp);
  _is_zoom = true;
  limitCheckFlg |= kPinchMark;
}

// Eases by a quarter per frame and stops exactly on the limit: with a maximum of 2, scale 3 goes
// to 2.25, then 2, and the next call ends the easing and checks the edges.
void MultiDraggable::shift_zoom_loop() {
  auto target = _target.lock();
  if (!target) return;
  const double s = target->scaleY();
  if (s > SCALE_MAX) {
    scaleAbout(std::max(s * 0.75, SCALE_MAX), _center_gp);
    _is_zoom = true;
  } else if (s < SCALE_MIN) {
    scaleAbout(std::min(s * 1.25, SCALE_MIN), _center_gp);
    _is_zoom = true;
  } else {
    shiftFlg = 0;
    limitCheck(0, 0);
  }
}

// Chooses how a gesture ends. A pinch never flings: it eases its scale back or just settles at the
// edges. A finger that rested before lifting settles too, and any other pan flings.
void MultiDraggable::_touchEndShori() {
  auto target = _target.lock();
  if (!target) return;
  if (limitCheckFlg & kPinchMark) {
    limitCheckFlg &= ~kPinchMark;
    const double s = target->scaleY();
    if (s < SCALE_MIN || s > SCALE_MAX) {
      shiftFlg = 2;
    } else {
      limitCheck(0, 0);
    }
    return;
  }
  if (momentIgnore) {
    momentIgnore = false;
    moment_x_log.fill(0);
    moment_y_log.fill(0);
    limitCheck(0, 0);
    return;
  }
  // The last two frame movements, unless the older one went the other way (a finger that turned
  // back just before it lifted).
  auto fling = [](double d0, double d1) {
    // Here d0 is the newest movement: 4 after -12 counts as turned and gives 4, while 4 after -6
    // is summed to -2.
    const bool turned = std::abs(d0) >= 1 && ((d0 > 0 && d1 < -10) || (d0 < 0 && d1 > 10));
    return turned ? d0 : d0 + d1;
  };
  limitCheck(fling(moment_x_log[0], moment_x_log[1]), fling(moment_y_log[0], moment_y_log[1]));
}

namespace {

// How far a target of edges lo..hi (shown size `size`) moves by `m` and then lies as the view
// lo..hi wants: covering it when bigger, inside it otherwise.
double held(double m, double lo, double hi, double viewMin, double viewMax) {
  // With a view of 0 to 640, a target from -200 to 600 and m 300, the left edge would land at 100,
  // so m is cut to 200.
  if (hi - lo > viewMax - viewMin) {
    if (hi + m < viewMax) m += viewMax - (hi + m);
    if (lo + m > viewMin) m -= (lo + m) - viewMin;
  } else {
    if (lo + m < viewMin) m += viewMin - (lo + m);
    if (hi + m > viewMax) m -= (hi + m) - viewMax;
  }
  return m;
}

}  // namespace

void MultiDraggable::limitCheck(double mxp, double myp) {
  clearMoments();
  auto target = _target.lock();
  if (!target) return;
  const double x0 = target->x(), y0 = target->y();
  const double sx = target->scaleX(), sy = target->scaleY();
  const double left = x0 + OBJECT_RECT.x * sx, right = x0 + OBJECT_RECT.right() * sx;
  const double top = y0 + OBJECT_RECT.y * sy, bottom = y0 + OBJECT_RECT.bottom() * sy;
  mxp = held(mxp, left, right, VIEW_STAGE_MIN_X, VIEW_STAGE_MAX_X);
  myp = held(myp, top, bottom, VIEW_STAGE_MIN_Y, VIEW_STAGE_MAX_Y);
  // A target that is already in place queues nothing.
  if (mxp == 0 && myp == 0) return;
  for (int i = 1; i <= kFlingSteps; ++i) {
    // The first entry covers about 44 percent of the way; the last uses exactly 1, so the run ends
    // on the limit.
    const double e = i == kFlingSteps ? 1 : easeCircOut(i, 0, 1, kFlingSteps);
    momentX.push_back(x0 + mxp * e);
    momentY.push_back(y0 + myp * e);
  }
}

// Applies the edge rules of limitCheck at once, without a fling or an animation.
void MultiDraggable::fix() {
  clearMoments();
  auto target = _target.lock();
  if (!target) return;
  auto clamp = [](double lo, double hi, double viewMin, double viewMax) {
    if (hi - lo > viewMax - viewMin) {
      if (hi < viewMax) return viewMax - hi;
      if (lo > viewMin) return viewMin - lo;
    } else {
      if (lo < viewMin) return viewMin - lo;
      if (hi > viewMax) return viewMax - hi;
    }
    // Written as a double because all returns of the lambda must have the same type.
    return 0.0;
  };
  const double sx = target->scaleX(), sy = target->scaleY();
  const double left = target->x() + OBJECT_RECT.x * sx, right = target->x() + OBJECT_RECT.right() * sx;
  const double top = target->y() + OBJECT_RECT.y * sy, bottom = target->y() + OBJECT_RECT.bottom() * sy;
  target->setX(target->x() + clamp(left, right, VIEW_STAGE_MIN_X, VIEW_STAGE_MAX_X));
  target->setY(target->y() + clamp(top, bottom, VIEW_STAGE_MIN_Y, VIEW_STAGE_MAX_Y));
}

void MultiDraggable::clearMoments() {
  momentX.clear();
  momentY.clear();
}

// Also cancels the easing of the scale, which then stays as it is even if outside its limits.
void MultiDraggable::moment_clear() {
  clearMoments();
  shiftFlg = 0;
  limitCheckFlg &= ~kPinchMark;
}

void MultiDraggable::flgReset() { _is_zoom = _is_move = false; }

void MultiDraggable::slide(double tx, double ty) {
  auto target = _target.lock();
  if (!target) return;
  target->setX(target->x() + tx);
  target->setY(target->y() + ty);
  // The next pan step starts from this matrix; with the old one it would undo the slide.
  _downMatrix = target->matrix();
}

// Keeps the content at screen point (320, 480) in place. The scale limits and view edges are not
// applied here.
void MultiDraggable::setScale(double sx, double sy) {
  auto target = _target.lock();
  if (!target) return;
  const rt::Point screen{320, 480};
  const rt::Point content = target->matrix().inverted().transformPoint(screen);
  target->setScaleX(sx);
  target->setScaleY(sy);
  target->setX(screen.x - content.x * sx);
  target->setY(screen.y - content.y * sy);
  _downMatrix = target->matrix();
}
