/*
 * Works out one of a pointer event's two positions, stage or local, from the other through the
 * target's transform; without a target the two are equal.
 */
#include "runtime/display/PointerEvent.h"

#include "runtime/display/DisplayObject.h"

namespace rt {

// type is passed without a move because the same argument list still compares it.
PointerEvent::PointerEvent(std::string type, std::shared_ptr<DisplayObject> target, Point stagePos, bool buttonDown)
    : Event(type, type != events::ROLL_OVER && type != events::ROLL_OUT),
      targetObject_(std::move(target)),
      stage_(stagePos),
      local_(targetObject_ ? targetObject_->globalToLocal(stagePos) : stagePos),
      buttonDown_(buttonDown) {}

void PointerEvent::setLocalPosition(double x, double y) {
  local_ = {x, y};
  stage_ = targetObject_ ? targetObject_->localToGlobal(local_) : local_;
}

DisplayObject* PointerEvent::currentTargetObject() const { return dynamic_cast<DisplayObject*>(currentTarget()); }

}  // namespace rt
