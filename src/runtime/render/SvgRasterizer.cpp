/*
 * Parses SVG bytes with librsvg and draws them through cairo into a new picture. Both entry points
 * open a handle and then ask for the document's size; the drawing multiplies that size by the
 * scale to get the picture's pixels and the viewport the document is fitted to. The handle sits in
 * a local guard, so each early return releases it too.
 */
#include "runtime/render/SvgRasterizer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <string>

#include "runtime/core/Trace.h"
#include "runtime/render/PictureSurface.h"

namespace rt {

namespace {

struct Handle {
  RsvgHandle* h = nullptr;
  ~Handle() {
    if (h != nullptr) g_object_unref(h);
  }
};

bool open(std::string_view svg, Handle& handle) {
  GError* error = nullptr;
  handle.h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle.h == nullptr) {
    trace(std::string("[SvgRasterizer] <ERROR> open @ ") + (error ? error->message : "not an SVG document"));
    if (error) g_error_free(error);
    return false;
  }
  // The art's own units are pixels at scale 1.
  rsvg_handle_set_dpi(handle.h, 96.0);
  return true;
}

bool sizeOf(RsvgHandle* h, SvgRasterizer::Size& out) {
  gdouble w = 0, hh = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh)) {
    out = {w, hh};
    return true;
  }
  // Only a view box (or percentages): fall back to the view box's size.
  gboolean hasW, hasH, hasViewBox;
  // The two lengths are only there to receive output; the view box alone decides the result.
  RsvgLength lw, lh;
  RsvgRectangle viewBox;
  rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasViewBox, &viewBox);
  if (hasViewBox) {
    out = {viewBox.width, viewBox.height};
    return true;
  }
  return false;
}

}  // namespace

bool SvgRasterizer::intrinsicSize(std::string_view svg, Size& out) {
  Handle handle;
  return open(svg, handle) && sizeOf(handle.h, out);
}

std::unique_ptr<BitmapData> SvgRasterizer::rasterize(std::string_view svg, double scale) {
  Handle handle;
  if (!open(svg, handle)) return nullptr;
  Size size;
  // Written as negated comparisons so that a NaN size is refused along with zero and negative
  // ones.
  if (!sizeOf(handle.h, size) || !(size.width > 0) || !(size.height > 0)) {
    trace("[SvgRasterizer] <ERROR> rasterize @ the document has no size");
    return nullptr;
  }
  if (!(scale > 0)) scale = 1.0;
  // The small subtraction stops rounding noise from adding an empty column or row: 100 units at
  // scale 1.1 come to 110.00000000000001, which ceil alone would turn into 111.
  int w = static_cast<int>(std::ceil(size.width * scale - 1e-9));
  int h = static_cast<int>(std::ceil(size.height * scale - 1e-9));
  auto picture = std::make_unique<BitmapData>(w, h, true, 0);
  cairo_surface_t* target = PictureSurface::target(*picture);
  if (target == nullptr) return picture;
  cairo_t* cr = cairo_create(target);
  RsvgRectangle viewport{0, 0, size.width * scale, size.height * scale};
  GError* error = nullptr;
  // A failed render is traced but does not return null: the caller gets the picture with whatever
  // was drawn before the failure.
  if (!rsvg_handle_render_document(handle.h, cr, &viewport, &error)) {
    trace(std::string("[SvgRasterizer] <ERROR> rasterize @ ") + (error ? error->message : "render failed"));
    if (error) g_error_free(error);
  }
  cairo_destroy(cr);
  PictureSurface::finishDrawing(*picture);
  return picture;
}

}  // namespace rt
