// A display object that shows vector drawing only; it takes no pointer input of its own (a hit on
// it belongs to its container).
#pragma once

#include "runtime/display/DisplayObject.h"
#include "runtime/display/Graphics.h"

namespace rt {

class Shape : public DisplayObject {
 public:
  Shape() : DisplayObject(DisplayKind::Shape) {}
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }

  Rectangle contentBounds() const override { return graphics_.bounds(); }
  bool contentHit(const Point& local, bool shapeFlag) const override {
    return shapeFlag ? graphics_.hit(local) : graphics_.bounds().contains(local);
  }

 private:
  Graphics graphics_;
};

}  // namespace rt
