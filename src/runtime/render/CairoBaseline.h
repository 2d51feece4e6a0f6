// Pictures painted straight with cairo at whole-pixel places, without the display list: the
// yardstick that the renderer's benchmark measures a frame against.
#pragma once

#include <vector>

#include "runtime/display/BitmapData.h"

namespace rt {

class CairoBaseline {
 public:
  struct Item {
    const BitmapData* picture;
    int x, y;
  };
  // Clears the target to opaque black, then paints each picture over it in order.
  static void paint(BitmapData& target, const std::vector<Item>& items);
};

}  // namespace rt
