/*
 * Turns one scripted event into a call on the stage's input router, the app's lifecycle or the
 * screenshot saver. Pointer events travel as touch point 0, and a flag kept between calls decides
 * whether a move is a drag or a hover, so events must be delivered in the order they happened.
 */
#include "runtime/launch/InputFeed.h"

#include "runtime/display/Stage.h"
#include "runtime/launch/AppLifecycle.h"

namespace rt {

void InputFeed::deliver(const ScriptedInput& e) {
  using Kind = ScriptedInput::Kind;
  using Phase = InputRouter::Phase;
  InputRouter& in = stage_.input();
  const Point p{e.x, e.y};
  switch (e.kind) {
    case Kind::PointerDown:
      // The mouse is touch point 0; the router makes it the pointer as well.
      in.queueTouch(Phase::Down, 0, p);
      pointerHeld_ = true;
      break;
    case Kind::PointerMove:
      if (pointerHeld_) in.queueTouch(Phase::Move, 0, p);
      else in.queueHover(p);
      break;
    case Kind::PointerUp:
      // An up without a down before it queues nothing.
      if (pointerHeld_) in.queueTouch(Phase::Up, 0, p);
      pointerHeld_ = false;
      break;
    case Kind::TouchDown: in.queueTouch(Phase::Down, e.id, p, e.madeUp); break;
    case Kind::TouchMove: in.queueTouch(Phase::Move, e.id, p, e.madeUp); break;
    case Kind::TouchUp: in.queueTouch(Phase::Up, e.id, p, e.madeUp); break;
    case Kind::PointerLeave: in.queueLeave(); break;
    case Kind::FocusLost: lifecycle_.focusLost(); break;
    case Kind::FocusGained: lifecycle_.focusGained(); break;
    case Kind::Close: lifecycle_.close(); break;
    case Kind::Type: in.queueText(e.text); break;
    case Kind::Backspace: in.queueBackspace(); break;
    case Kind::Screenshot:
      // Nothing clears the flag, so one failed shot marks the feed for good; having no saver
      // counts as a failure too.
      if (!saver_ || !saver_(stage_, e.file)) screenshotFailed_ = true;
      break;
  }
}

}  // namespace rt
