// Turns SVG documents of the art library into pictures through librsvg.
#pragma once

#include <memory>
#include <string_view>

#include "runtime/display/BitmapData.h"

namespace rt {

class SvgRasterizer {
 public:
  struct Size {
    double width = 0;
    double height = 0;
  };
  // The document's own size in units (its width/height, else its view box); false when the
  // bytes are not an SVG document.
  static bool intrinsicSize(std::string_view svg, Size& out);
  // A transparent picture of the document drawn at `scale` pixels per unit (size rounded up to
  // whole pixels); null, with a trace line, when the bytes are not an SVG document.
  static std::unique_ptr<BitmapData> rasterize(std::string_view svg, double scale = 1.0);
};

}  // namespace rt
