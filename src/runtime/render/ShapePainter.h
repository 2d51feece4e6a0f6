// Paints the compiled vector drawing of a shape or sprite into a cairo context, in the context's
// current transform (local units).
#pragma once

#include <cairo.h>

#include "runtime/display/Graphics.h"

namespace rt {

class ShapePainter {
 public:
  // deviceScale: device pixels per local unit, so that hairlines stay one pixel wide.
  // throughMasks: large solid fills are laid through a coverage mask, the same pixels in one
  // composite; only where the context's clip, if any, runs along whole pixels.
  static void paint(cairo_t* cr, const Graphics& g, double deviceScale, bool throughMasks = false);
};

}  // namespace rt
