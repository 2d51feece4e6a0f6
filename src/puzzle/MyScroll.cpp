/*
 * Scrolls a display container along one axis: it follows the finger, coasts after release, springs
 * back from beyond its range and hides clips outside the view. The base class keeps the touch
 * state and the motion, while the horizontal form supplies position, touch coordinate, measured
 * range and meter. A drag moves the container as events arrive and leaves a speed behind, which
 * play_loop spends once the finger is up. Motion, placing by fraction and the meter all rest on
 * the measured range, so it must be measured again when the content changes size.
 */
#include "puzzle/MyScroll.h"

#include <algorithm>
#include <cmath>

#include "framework/IFScene.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Stage.h"

namespace {

// A coasting strip slows by this factor every frame and stops under kRest units a frame.
constexpr double kFriction = 0.92;
constexpr double kRest = 0.2;
// A press turns into a drag once the finger has moved more than this many whole units.
constexpr int kThreshold = 10;
// The spring starts at this fraction of the overshoot a frame.
constexpr double kSpring = 1.0 / 8;

}  // namespace

MyScroll::MyScroll(std::shared_ptr<rt::DisplayObjectContainer> container)
    : TargetContainer(std::move(container)), main(Main::getInstance()) {
  if (main && main->myClickManager) {
    taps_ = main->myClickManager.get();
    tapsLife_ = rt::OwnerRef(taps_);
  }
  // The nearest ancestor that is an IFScene is looked up once, so the container must already hang
  // under its scene here; otherwise listen adds no scene handlers.
  for (rt::DisplayObject* o = TargetContainer.get(); o != nullptr; o = o->parent()) {
    if (auto* s = dynamic_cast<IFScene*>(o)) {
      scene = s;
      sceneClip_ = dynamic_cast<rt::DisplayObjectContainer*>(o);
      break;
    }
  }
}

MyScroll::~MyScroll() { MyScroll::_remove(); }

void MyScroll::listen() {
  if (sceneClip_) {
    // Both end the touch at the event itself, wherever on the scene the finger is lifted.
    sceneUp_ = sceneClip_->addEventListener(rt::events::MOUSE_UP, [this](rt::Event&) { onEnd(); }, 0, this);
    sceneOut_ = sceneClip_->addEventListener(rt::events::ROLL_OUT, [this](rt::Event&) { onEnd(); }, 0, this);
  }
  if (auto* reg = taps(); reg && TargetContainer) {
    rt::DisplayObject* c = TargetContainer.get();
    reg->addEventListenerMove(c, [this](rt::PointerEvent& e) { onMove(e); });
    reg->addEventListenerDown(c, [this](rt::PointerEvent& e) { onDown(e); });
    reg->addEventListenerUP(c, [this](rt::PointerEvent&) { onEnd(); });
    reg->addEventListenerOut(c, [this](rt::PointerEvent&) { onEnd(); });
  }
  stage_ = TargetContainer && TargetContainer->stage() ? TargetContainer->stage() : &rt::Stage::get();
  stageLife_ = rt::OwnerRef(stage_);
  stageLeave_ = stage_->addEventListener(rt::events::MOUSE_LEAVE, [this](rt::Event&) { onEnd(); }, 0, this);
}

void MyScroll::onDown(const rt::PointerEvent& e) {
  if (mouseDownFlg == 1) return;
  // Clearing the speed and the spring state lets a press stop a strip that is still coasting.
  zeroFlg = 0;
  movementY = 0;
  loopMovementY = 0;
  click_Y = def_click_Y = touchOf(e);
  mouseDownFlg = 1;
}

void MyScroll::onMove(const rt::PointerEvent& e) {
  if (!startFlg || mouseDownFlg == 0 || !TargetContainer) return;
  const double touch = touchOf(e);
  if (mouseDownFlg == 1) {
    // The distance is cut to whole units: from a press at 300, a touch at 289.5 (10.5, cut to 10)
    // is still a press, and one at 289 starts the drag. That first step moves the strip the full
    // 11 units, because click_Y still holds the press point.
    if (static_cast<int>(std::trunc(std::abs(def_click_Y - touch))) <= kThreshold) return;
    mouseDownFlg = 3;
  }
  movementY = click_Y - touch;
  setPosition(position() - movementY);
  click_Y = def_click_Y = touch;
  // The latest drag step becomes the coasting speed, with its sign turned to match the direction
  // in which the position changed.
  if (zeroFlg == 0) loopMovementY = -movementY;
}

void MyScroll::play_loop() {
  if (!startFlg || !TargetContainer) return;
  if (mouseDownFlg == 0 && zeroFlg == 0) {
    const double x = position();
    if (x < rangeLow()) {
      // The spring speed comes from the overshoot: with the low end at -500 and the strip at -580
      // it is 10, and friction makes the first step 9.2. zeroFlg records which end is being
      // approached and keeps this speed from being set again while it decays.
      loopMovementY = (rangeLow() - x) * kSpring;
      zeroFlg = 1;
    }
    if (x > rangeHigh()) {
      loopMovementY = (rangeHigh() - x) * kSpring;
      zeroFlg = 2;
    }
  }
  if (loopMovementY != 0 && mouseDownFlg == 0) {
    loopMovementY *= kFriction;
    // movementY is still the last drag step here. If that was under one unit, zeroFlg is cleared
    // and the next frame takes a new spring speed from the overshoot that remains.
    if (std::abs(movementY) < 1) {
      movementY = 0;
      zeroFlg = 0;
    }
    if (loopMovementY > -kRest && loopMovementY < kRest) {
      loopMovementY = 0;
      zeroFlg = 0;
    }
    const double x = position() + loopMovementY;
    setPosition(x);
    // A spring step that reaches or passes the edge is set exactly on it, so the return does not
    // carry on into the range.
    if (zeroFlg == 2 && x <= rangeHigh()) {
      setPosition(rangeHigh());
      loopMovementY = 0;
      zeroFlg = 0;
    } else if (zeroFlg == 1 && x >= rangeLow()) {
      setPosition(rangeLow());
      loopMovementY = 0;
      zeroFlg = 0;
    }
  }
  _visibleCheck();
  // An empty range has no fraction: the meter shows the start.
  syncDepth(DISTANCE != 0 ? (position() - rangeLow()) / DISTANCE : 1.0);
}

bool MyScroll::_entry_free(const std::shared_ptr<rt::DisplayObject>& clip, double, double x, double y) {
  if (!TargetContainer || !clip || TargetContainer->addChild(clip) == nullptr) return false;
  // Zero means "leave this coordinate as the clip has it", so a clip cannot be moved to 0 through
  // these arguments.
  if (x != 0) clip->setX(x);
  if (y != 0) clip->setY(y);
  auto slot = std::find_if(containsObject.begin(), containsObject.end(), [](const auto& w) { return w.expired(); });
  if (slot != containsObject.end()) {
    *slot = clip;
  } else {
    containsObject.push_back(clip);
  }
  // The range must include the new clip before the strip is placed. Each entry therefore also
  // moves the strip to the low end of its range.
  checkMySize();
  OrderDepth(0);
  return true;
}

void MyScroll::_visibleCheck() {
  const double x = position();
  if (x == TargetMementoY) return;
  // Both view edges are zero when the container has no mask, and then no clip is hidden.
  if (viewLow() == 0 && viewHigh() == 0) return;
  TargetMementoY = x;
  if (static_cast<int>(containsObject.size()) != TargetContainer->numChildren() - 1) {
    containsObject.clear();
    for (const auto& c : TargetContainer->children()) containsObject.push_back(c);
  }
  for (const auto& w : containsObject) {
    auto obj = w.lock();
    if (!obj || obj->name() == "_area" || dynamic_cast<rt::MovieClip*>(obj.get()) == nullptr) continue;
    const double p = obj->x() + x;
    const double size = extentOf(*obj);
    // A full width is allowed on both sides, wherever the clip's origin lies within it: with a
    // view of 0 to 640 and a width of 100, it is hidden below -100 or above 740. A clip inside
    // that span is switched on even if other code had hidden it.
    if (p + size < viewLow()) {
      obj->setVisible(false);
    } else if (p - size > viewHigh()) {
      obj->setVisible(false);
    } else {
      obj->setVisible(true);
    }
  }
}

// The handlers capture this object, so they must be unregistered before it dies and while the
// container pointer is still held. Pointers and ids are cleared afterwards, which lets the
// destructor run this again after an explicit call.
void MyScroll::_remove() {
  mouseDownFlg = 0;
  click_Y = def_click_Y = 0;
  loopMovementY = movementY = TargetMementoY = DISTANCE = 0;
  zeroFlg = 0;
  startFlg = false;
  containsObject.clear();
  if (TargetContainer) {
    if (auto* reg = taps()) reg->removeEventListener(TargetContainer.get());
  }
  if (sceneClip_) {
    if (sceneUp_ != 0) sceneClip_->removeEventListener(sceneUp_);
    if (sceneOut_ != 0) sceneClip_->removeEventListener(sceneOut_);
  }
  if (stage_ && stageLife_.alive() && stageLeave_ != 0) stage_->removeEventListener(stageLeave_);
  sceneUp_ = sceneOut_ = stageLeave_ = 0;
  sceneClip_ = nullptr;
  stage_ = nullptr;
  scene = nullptr;
  TargetContainer.reset();
  main = nullptr;
  taps_ = nullptr;
}

// --- the depth meter ---

DepthManagerHorizontal::DepthManagerHorizontal(rt::DisplayObject* thumb, rt::DisplayObject* track,
                                               const MyScrollHorizontal* monitor)
    : myBar(thumb), depthEventArea(track), myMonitor(monitor) {
  if (myBar && depthEventArea) {
    const rt::Rectangle r = depthEventArea->getBounds(depthEventArea->parent());
    // The limits are for the thumb's centre: a track from 100 to 300 with a thumb 40 wide gives
    // 120 to 280.
    const double half = myBar->width() / 2;
    MIN_X = r.x + half;
    MAX_X = r.x + r.width - half;
    DISTANCE = MAX_X - MIN_X;
  }
}

void DepthManagerHorizontal::sync(double f) {
  if (!myBar || !myMonitor || !myMonitor->started() || f == memento) return;
  memento = f;
  // The meter runs against the fraction: with limits 120 and 280, fraction 1 gives 120 and 0.25
  // gives 240. Clamping holds the thumb on the track during an overshoot, and the min and max keep
  // the bounds ordered when the thumb is wider than the track.
  myBar->setX(std::clamp(MAX_X - (MAX_X - MIN_X) * f, std::min(MIN_X, MAX_X), std::max(MIN_X, MAX_X)));
}

void DepthManagerHorizontal::_remove() {
  myBar = nullptr;
  depthEventArea = nullptr;
  myMonitor = nullptr;
}

// --- the horizontal form ---

MyScrollHorizontal::MyScrollHorizontal(std::shared_ptr<rt::DisplayObjectContainer> container)
    : MyScroll(std::move(container)) {
  // These calls belong in this constructor because measuring uses this class's overrides, which
  // the base constructor cannot reach.
  listen();
  checkMySize();
}

MyScrollHorizontal::~MyScrollHorizontal() { MyScrollHorizontal::_remove(); }

void MyScrollHorizontal::toUseDepthMeter(rt::DisplayObject* thumb, rt::DisplayObject* track, rt::DisplayObject*,
                                         rt::DisplayObject*) {
  depthManagerH = std::make_unique<DepthManagerHorizontal>(thumb, track, this);
}

double MyScrollHorizontal::position() const { return TargetContainer ? TargetContainer->x() : 0; }

void MyScrollHorizontal::setPosition(double v) {
  if (TargetContainer) TargetContainer->setX(v);
}

double MyScrollHorizontal::touchOf(const rt::PointerEvent& e) const { return e.stageX(); }

double MyScrollHorizontal::extentOf(const rt::DisplayObject& obj) const { return obj.width(); }

void MyScrollHorizontal::syncDepth(double f) {
  if (depthManagerH) depthManagerH->sync(f);
}

void MyScrollHorizontal::checkMySize() {
  if (!TargetContainer) return;
  const rt::Rectangle b = TargetContainer->getBounds(TargetContainer->parent());
  const double x0 = TargetContainer->x();
  // Both extents are taken from the container's origin, so the current scroll position cancels
  // out. They assume that the origin lies within the content.
  const double over = std::trunc(std::abs(b.x - x0));
  const double under = std::trunc(std::abs(b.x + b.width - x0));
  if (rt::DisplayObject* mask = TargetContainer->mask()) {
    const rt::Rectangle m = mask->getBounds(mask->parent());
    VIEW_AREA_MIN_X = m.x;
    VIEW_AREA_MAX_X = m.x + m.width;
    // At MIN_X the content's right edge meets the view's right edge, and at MAX_X the left edges
    // meet. Content reaching 1000 right of its origin in a view of 0 to 640 gives -360 to 0. Mask
    // and container must share a coordinate space.
    MIN_X = VIEW_AREA_MAX_X - under;
    MAX_X = VIEW_AREA_MIN_X + over;
  } else {
    VIEW_AREA_MIN_X = VIEW_AREA_MAX_X = 0;
    MIN_X = x0 - under;
    MAX_X = x0 + over;
  }
  // Content narrower than the view would cross the limits, so the range collapses to the current
  // position and DISTANCE becomes 0.
  if (MAX_X < MIN_X) MIN_X = MAX_X = x0;
  DISTANCE = MAX_X - MIN_X;
}

void MyScrollHorizontal::OrderDepth(double f) {
  if (TargetContainer) TargetContainer->setX(MIN_X + DISTANCE * f);
}

void MyScrollHorizontal::_remove() {
  // The meter holds a raw pointer to this scroller, so it is detached before the base state is
  // torn down.
  if (depthManagerH) depthManagerH->_remove();
  depthManagerH.reset();
  MIN_X = MAX_X = 0;
  MyScroll::_remove();
}
