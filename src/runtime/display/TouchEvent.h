// A touch-point event: one finger's begin, move or end, with the finger's id. The stage sends
// them only while touch-point input is switched on (Stage::setTouchPointInput), as the runtime
// does; the primary finger (the first one down while no other is) also drives the pointer events.
#pragma once

#include <string_view>

#include "runtime/display/PointerEvent.h"

namespace rt {

namespace events {
inline constexpr std::string_view TOUCH_BEGIN = "touchBegin";
inline constexpr std::string_view TOUCH_MOVE = "touchMove";
inline constexpr std::string_view TOUCH_END = "touchEnd";
}  // namespace events

class TouchEvent : public PointerEvent {
 public:
  TouchEvent(std::string type, std::shared_ptr<DisplayObject> target, Point stagePos, int touchPointId,
             bool primary)
      : PointerEvent(std::move(type), std::move(target), stagePos, true), id_(touchPointId), primary_(primary) {}

  int touchPointID() const { return id_; }
  bool isPrimaryTouchPoint() const { return primary_; }

 private:
  int id_;
  bool primary_;
};

}  // namespace rt
