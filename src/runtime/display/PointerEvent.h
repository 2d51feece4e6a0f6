// A pointer event: a press, release, click, move or hover change of the pointer (the mouse, or the
// primary finger of a touch screen). It keeps its target alive, so a handler may hold the event
// past the dispatch (the tap registry hands it to a timer) without a dangling target.
//
// Positions: stageX/stageY in stage units; localX/localY in the target's coordinates (the
// innermost interactive object under the pointer), not the current target's.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/Event.h"
#include "runtime/display/Point.h"

namespace rt {

class DisplayObject;

namespace events {
inline constexpr std::string_view MOUSE_DOWN = "mouseDown";
inline constexpr std::string_view MOUSE_UP = "mouseUp";
inline constexpr std::string_view CLICK = "click";
inline constexpr std::string_view MOUSE_MOVE = "mouseMove";
inline constexpr std::string_view MOUSE_OVER = "mouseOver";
inline constexpr std::string_view MOUSE_OUT = "mouseOut";
inline constexpr std::string_view ROLL_OVER = "rollOver";
inline constexpr std::string_view ROLL_OUT = "rollOut";
// On the stage only: the pointer left the application's display area.
inline constexpr std::string_view MOUSE_LEAVE = "mouseLeave";
}  // namespace events

class PointerEvent : public Event {
 public:
  // Bubbles for every type but rollOver and rollOut. The local position is worked out from
  // the stage position through the target's current transform.
  PointerEvent(std::string type, std::shared_ptr<DisplayObject> target, Point stagePos, bool buttonDown);

  double stageX() const { return stage_.x; }
  double stageY() const { return stage_.y; }
  double localX() const { return local_.x; }
  double localY() const { return local_.y; }
  // Moves the event's local position (in the target's coordinates); the stage position follows.
  void setLocalPosition(double x, double y);
  bool buttonDown() const { return buttonDown_; }

  // The innermost interactive object under the pointer (the stage when there was none).
  DisplayObject* targetObject() const { return targetObject_.get(); }
  const std::shared_ptr<DisplayObject>& targetShared() const { return targetObject_; }
  // The object whose listener runs now, as a display object (null outside a dispatch).
  DisplayObject* currentTargetObject() const;
  // mouseOver/rollOver: the object the pointer came from; mouseOut/rollOut: where it went.
  DisplayObject* relatedObject() const { return related_.get(); }
  void setRelatedObject(std::shared_ptr<DisplayObject> o) { related_ = std::move(o); }

 private:
  std::shared_ptr<DisplayObject> targetObject_;
  std::shared_ptr<DisplayObject> related_;
  Point stage_;
  Point local_;
  bool buttonDown_;
};

}  // namespace rt
