// The plain container: children plus its own vector drawing (drawn below the children), and an
// optional hit area that replaces its own hit region for pointer input.
#pragma once

#include <memory>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Graphics.h"

namespace rt {

class Sprite : public DisplayObjectContainer {
 public:
  Sprite() = default;

  Graphics* graphics() override { return &graphics_; }
  const Graphics* graphics() const override { return &graphics_; }

  // Pointer input hits this sprite where the hit area's shape is (the hit area may be anywhere
  // in the tree, hidden or not); the sprite's children then take no input of their own. Held
  // weakly.
  DisplayObject* hitArea() const { return hitArea_.lock().get(); }
  void setHitArea(const std::shared_ptr<DisplayObject>& area) { hitArea_ = area; }

  bool buttonMode() const { return buttonMode_; }
  void setButtonMode(bool on) { buttonMode_ = on; }

 private:
  Graphics graphics_;
  std::weak_ptr<DisplayObject> hitArea_;
  bool buttonMode_ = false;
};

}  // namespace rt
