/*
 * Turns the pointer events of one display object into press state, tint, button frames and calls
 * to the registered callbacks. A registration fills callback slots and then installs the handlers
 * those slots need. A press sets down_flg, and a release, a roll-out or downCancel clears it and
 * restores the resting look. Callbacks go out through defer, except the move callback, which a
 * frame listener on sprite_ calls directly while the press lasts.
 */
#include "framework/MyClick.h"

#include <cmath>
#include <string>

#include "framework/MyUtil.h"
#include "runtime/core/Event.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"

MyClick::MyClick(rt::DisplayObject* o, const rt::Tracked* timerOwner)
    : obj(o), life_(o), timerOwner_(timerOwner) {}

// The listeners capture this, so they must be gone before the entry's memory is.
MyClick::~MyClick() { myRemoveEventListener(); }

void MyClick::install(Handler h) {
  // A nonzero id marks a handler as installed. After a click registration, myAddEventListenerOut
  // finds kRollOut taken and only fills out_, so the object never gets the same handler twice.
  if (listeners_[h] != 0) return;
  rt::DisplayObject* o = object();
  if (!o) return;
  std::string_view type;
  void (MyClick::*fn)(rt::PointerEvent&) = nullptr;
  switch (h) {
    case kDown:
      type = rt::events::MOUSE_DOWN;
      fn = &MyClick::_mouse_down;
      break;
    case kUp:
      type = rt::events::MOUSE_UP;
      fn = &MyClick::_mouse_up;
      break;
    case kUp2:
      type = rt::events::MOUSE_UP;
      fn = &MyClick::_mouse_up2;
      break;
    case kRollOut:
      type = rt::events::ROLL_OUT;
      fn = &MyClick::_roll_out;
      break;
    case kRollOver:
      type = rt::events::ROLL_OVER;
      fn = &MyClick::_roll_over;
      break;
    case kHandlerCount:
      return;
  }
  listeners_[h] = o->addEventListener(
      type,
      [this, fn](rt::Event& e) {
        if (auto* pe = dynamic_cast<rt::PointerEvent*>(&e)) (this->*fn)(*pe);
      },
      0, this);
}

void MyClick::installClickHandlers() {
  install(kDown);
  install(kUp);
  install(kRollOut);
}

// --- registrations ---

void MyClick::myAddEventListenerCliCK(ClickCallback fn) {
  // Press and release callbacks share one reservation: once either is set, a click, down or
  // down-up registration is dropped whole and the first callback stays.
  if (down_ || up_) return;
  setFunc2(std::move(fn));
  installClickHandlers();
}

void MyClick::myAddEventListenerCliCK2(ClickCallback fn) {
  myAddEventListenerCliCK(std::move(fn));
  // Set even when the callback above was ignored, so an existing click entry becomes a two-frame
  // button with its first callback. It must precede showFrame, which does nothing while the mark
  // is 0.
  downFrameNextFlg = 1;
  showFrame(1);
}

void MyClick::myAddEventListenerDown(ClickCallback fn) {
  if (down_ || up_) return;
  setFunc1(std::move(fn));
  // Release and roll-out are needed even with only a press callback: they clear down_flg and bring
  // back defMeido.
  installClickHandlers();
}

void MyClick::myAddEventListenerUP(ClickCallback fn) {
  if (up_) return;
  setFunc2(std::move(fn));
  // Unlike _mouse_up, the kUp2 handler does not look at down_flg, so a release counts even if the
  // press began elsewhere.
  install(kUp2);
  install(kRollOut);
}

void MyClick::myAddEventListenerDownUp(ClickCallback down, ClickCallback up) {
  if (down_ || up_) return;
  setFunc1(std::move(down));
  setFunc2(std::move(up));
  installClickHandlers();
}

void MyClick::myAddEventListenerMove(ClickCallback fn) {
  if (move_) return;
  setFunc3(std::move(fn));
  if (!sprite_) sprite_ = std::make_shared<rt::EventDispatcher>();
  // A dragged surface keeps its colours for good.
  meido_change_ng = true;
  installClickHandlers();
}

void MyClick::myAddEventListenerOut(ClickCallback fn) {
  if (out_) return;
  setFunc4(std::move(fn));
  install(kRollOut);
}

void MyClick::myAddEventListenerOver(ClickCallback fn) {
  if (over_) return;
  setFunc5(std::move(fn));
  install(kRollOver);
}

void MyClick::myRemoveEventListener() {
  down_ = up_ = move_ = out_ = over_ = nullptr;
  downFrameNextFlg = 0;
  // Must run before sprite_ is reset, because the frame listener is removed through sprite_.
  moveLoopStop();
  sprite_.reset();
  rt::DisplayObject* o = object();
  for (auto& id : listeners_) {
    if (id != 0 && o) o->removeEventListener(id);
    // Cleared even when the object is already destroyed; install would take a leftover id for a
    // live handler.
    id = 0;
  }
}

// --- pointer handlers ---

void MyClick::_mouse_down(rt::PointerEvent& e) {
  // A disabled entry never becomes pressed, so the release or roll-out that follows finds down_flg
  // 0 and changes nothing.
  if (!clickFlg) return;
  if (move_) {
    moveLoopStart();
    back_e = std::make_shared<rt::PointerEvent>(e);
    back_eX = static_cast<std::int32_t>(std::trunc(e.stageX()));
    back_eY = static_cast<std::int32_t>(std::trunc(e.stageY()));
  }
  down_flg = 1;
  meidoChange(meido);
  showFrame(2);
  defer(down_, e);
}

void MyClick::_mouse_up(rt::PointerEvent& e) {
  moveLoopStop();
  if (down_flg == 0) return;
  down_flg = 0;
  meidoChange(defMeido);
  showFrame(1);
  // Checked only after the look is restored: an entry disabled in mid-press returns to rest but
  // makes no call.
  if (clickFlg) defer(up_, e);
}

void MyClick::_mouse_up2(rt::PointerEvent& e) {
  moveLoopStop();
  if (clickFlg) defer(up_, e);
}

void MyClick::_roll_out(rt::PointerEvent& e) {
  moveLoopStop();
  // Leaving the object ends the press, so a later release over it gives no up_ call. out_ is
  // reached only from a pressed entry that also has down_ or up_.
  if (down_flg == 0) return;
  down_flg = 0;
  if (!down_ && !up_) return;
  meidoChange(defMeido);
  showFrame(1);
  defer(out_, e);
}

void MyClick::_roll_over(rt::PointerEvent& e) { defer(over_, e); }

bool MyClick::downCancel() {
  if (down_flg == 0) return false;
  // The move loop may stay attached, but moveLoop returns at once while down_flg is 0.
  down_flg = 0;
  meidoChange(defMeido);
  showFrame(1);
  return true;
}

// --- move loop ---

void MyClick::moveLoopStart() {
  // A second press without a stop in between keeps the running listener, so there is one move call
  // per frame at most.
  if (!sprite_ || loopListener_ != 0) return;
  loopListener_ = sprite_->addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { moveLoop(); }, 0, this);
}

void MyClick::moveLoopStop() {
  if (sprite_ && loopListener_ != 0) sprite_->removeEventListener(loopListener_);
  loopListener_ = 0;
}

void MyClick::moveLoop() {
  if (down_flg == 0 || !move_ || !back_e) return;
  rt::DisplayObject* o = object();
  const rt::Point p = (o && o->stage()) ? o->stage()->pointer() : rt::Stage::get().pointer();
  // The press position was cut to whole units, the pointer's is exact: on a screen whose
  // positions carry fractions this runs on every frame of a press.
  if (p.x == back_eX && p.y == back_eY) return;
  // Local coordinates are relative to the object the press hit, which may be a child of this
  // entry's object.
  const rt::DisplayObject* target = back_e->targetObject();
  const rt::Point local = target ? target->globalToLocal(p) : p;
  back_e->setLocalPosition(local.x, local.y);
  // The callback may remove this entry: keep the event and the callback alive, touch nothing after.
  auto event = back_e;
  auto fn = move_;
  fn(*event);
}

// --- look ---

void MyClick::meidoChange(double L) {
  rt::DisplayObject* o = object();
  if (!o || meido_change_ng || o->alpha() == 0) return;
  // Read before the tint and written back after it, so an object at 0.5 opacity is still at 0.5
  // whatever the new transform holds.
  const double alpha = o->alpha();
  o->setColorTransform(MyUtil::lightness(L));
  o->setAlpha(alpha);
}

void MyClick::showFrame(int frame) {
  if (downFrameNextFlg == 0) return;
  if (auto* clip = dynamic_cast<rt::MovieClip*>(object())) clip->gotoAndStop(frame);
}

void MyClick::defer(const ClickCallback& fn, const rt::PointerEvent& e) {
  if (!fn) return;
  auto event = std::make_shared<rt::PointerEvent>(e);
  // The event names this object as the one that listened; keep it alive until the call.
  rt::DisplayObject* o = object();
  std::shared_ptr<rt::DisplayObject> keep = o ? o->self() : nullptr;
  // The timer holds its own copies of the callback and event and no pointer to this entry, so
  // clearing the slots within that millisecond does not affect the call.
  rt::setTimeout(1, [fn, event, keep] { fn(*event); }, timerOwner_);
}
