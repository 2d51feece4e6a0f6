// One tap entry of the tap registry: the pointer handlers on one display object, its press state,
// its press and rest lightness, and the caller's callbacks, which it hands on 1 ms later so that
// no game code runs inside the runtime's dispatch of a pointer event. Only MyClickManager makes
// and reaches entries.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Tracked.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/PointerEvent.h"

// What a caller registers: called with the pointer event (the deferred ones with a copy of it).
using ClickCallback = std::function<void(rt::PointerEvent&)>;

class MyClick : public rt::Tracked {
 public:
  // timerOwner owns the deferred calls, so they outlive this entry (a callback whose timer was
  // started still runs after the entry is removed) but not the registry.
  MyClick(rt::DisplayObject* obj, const rt::Tracked* timerOwner);
  ~MyClick() override;
  MyClick(const MyClick&) = delete;
  MyClick& operator=(const MyClick&) = delete;

  // The object, or null once it has been destroyed.
  rt::DisplayObject* object() const { return life_.alive() ? obj : nullptr; }
  bool isFor(const rt::DisplayObject* o) const { return o != nullptr && o == obj && life_.alive(); }

  // The registrations; each is ignored when its slot (or a conflicting one) is already filled.
  void myAddEventListenerCliCK(ClickCallback fn);
  void myAddEventListenerCliCK2(ClickCallback fn);
  void myAddEventListenerDown(ClickCallback fn);
  void myAddEventListenerUP(ClickCallback fn);
  void myAddEventListenerDownUp(ClickCallback down, ClickCallback up);
  void myAddEventListenerMove(ClickCallback fn);
  void myAddEventListenerOut(ClickCallback fn);
  void myAddEventListenerOver(ClickCallback fn);
  // Drops the callbacks, the two-frame mark, the move loop and every pointer handler; tags,
  // lightness, the enabled switch, the freeze and the pressed state stay.
  void myRemoveEventListener();

  // Shows lightness L (-1 black .. 0 plain .. 1 white), keeping the object's opacity.
  void meidoChange(double L);
  void moveLoopStop();
  // Ends a press without any callback; false when not pressed.
  bool downCancel();

  rt::DisplayObject* const obj;
  std::int32_t key = 0;      // tag
  std::int32_t key_sub = 0;  // second tag
  int down_flg = 0;          // pressed
  double meido = 0;          // meido: lightness; this one shows while pressed
  double defMeido = 0;       // lightness at rest
  bool clickFlg = true;      // enabled switch
  int downFrameNextFlg = 0;  // two-frame button: frame 2 while pressed, frame 1 otherwise
  bool meido_change_ng = false;  // lightness freeze
  std::shared_ptr<rt::PointerEvent> back_e;  // the last press, kept for the move loop
  std::int32_t back_eX = 0;
  std::int32_t back_eY = 0;

 private:
  enum Handler { kDown, kUp, kUp2, kRollOut, kRollOver, kHandlerCount };

  void setFunc1(ClickCallback fn) { down_ = std::move(fn); }
  void setFunc2(ClickCallback fn) { up_ = std::move(fn); }
  void setFunc3(ClickCallback fn) { move_ = std::move(fn); }
  void setFunc4(ClickCallback fn) { out_ = std::move(fn); }
  void setFunc5(ClickCallback fn) { over_ = std::move(fn); }

  void install(Handler h);
  void installClickHandlers();
  void _mouse_down(rt::PointerEvent& e);
  void _mouse_up(rt::PointerEvent& e);
  void _mouse_up2(rt::PointerEvent& e);
  void _roll_out(rt::PointerEvent& e);
  void _roll_over(rt::PointerEvent& e);
  void moveLoopStart();
  void moveLoop();
  void showFrame(int frame);
  // Runs fn with a copy of e from a 1 ms one-shot timer; the copy keeps the object alive.
  void defer(const ClickCallback& fn, const rt::PointerEvent& e);

  rt::OwnerRef life_;
  const rt::Tracked* timerOwner_;
  ClickCallback down_, up_, move_, out_, over_;
  std::array<rt::ListenerId, kHandlerCount> listeners_{};
  // The move loop's own frame-event source, never shown.
  std::shared_ptr<rt::EventDispatcher> sprite_;
  rt::ListenerId loopListener_ = 0;
};
