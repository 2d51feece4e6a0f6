/*
 * Paints a list of pictures onto a bitmap with bare cairo calls, each at its own offset, over
 * black; without a target surface it leaves the bitmap alone.
 */
#include "runtime/render/CairoBaseline.h"

#include <cairo.h>

#include "runtime/render/PictureSurface.h"

namespace rt {

void CairoBaseline::paint(BitmapData& target, const std::vector<Item>& items) {
  cairo_surface_t* s = PictureSurface::target(target);
  if (s == nullptr) return;
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  for (const auto& item : items) {
    cairo_surface_t* src = PictureSurface::of(*item.picture);
    if (src == nullptr) continue;
    cairo_set_source_surface(cr, src, item.x, item.y);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  // Comes after cairo_destroy(), so that the context has let go of the surface first.
  PictureSurface::finishDrawing(target);
}

}  // namespace rt
