#include "runtime/render/ShapePainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/render/PictureSurface.h"

namespace rt {

namespace {

void addPath(cairo_t* cr, const Graphics::Path& path) {
  double cx = 0, cy = 0;  // the current point, for the quadratic-to-cubic step
  for (const auto& s : path.segments) {
    switch (s.op) {
      case Graphics::Segment::Op::Move:
        cairo_move_to(cr, s.to.x, s.to.y);
        cx = s.to.x;
        cy = s.to.y;
        break;
      case Graphics::Segment::Op::Line:
        cairo_line_to(cr, s.to.x, s.to.y);
        cx = s.to.x;
        cy = s.to.y;
        break;
      case Graphics::Segment::Op::Quad: {
        // A quadratic curve is the cubic whose controls lie 2/3 of the way to its control point.
        double qx = s.control.x, qy = s.control.y;
        cairo_curve_to(cr, cx + 2.0 / 3.0 * (qx - cx), cy + 2.0 / 3.0 * (qy - cy),
                       s.to.x + 2.0 / 3.0 * (qx - s.to.x), s.to.y + 2.0 / 3.0 * (qy - s.to.y), s.to.x, s.to.y);
        cx = s.to.x;
        cy = s.to.y;
        break;
      }
      case Graphics::Segment::Op::Close:
        cairo_close_path(cr);
        cairo_get_current_point(cr, &cx, &cy);
        break;
    }
  }
}

void setColor(cairo_t* cr, std::uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                        alpha < 0 ? 0 : alpha > 1 ? 1 : alpha);
}

// A solid fill whose box covers at least this many pixels is laid through a coverage mask.
constexpr double kMaskedFillPixels = 128.0 * 128.0;

// Fills the current path with the current solid colour through a coverage mask of its own: its
// coverage is drawn into an 8-bit mask over its box, which is then laid down in one composite.
// Cairo fills straight onto a target one run of pixels at a time, with one composite per run
// (thousands for a turning glow's rays), each paying the same setting-up; a mask's composite does
// the same sums per pixel (the colour in the coverage, over the target, rounded alike), so the
// pixels come out the same for a colour that is not opaque, as long as the clip, if any, runs
// along whole pixels (a clip across pixels would weigh the coverage differently). Answers false,
// having done nothing, for a small box.
bool fillThroughMask(cairo_t* cr) {
  cairo_save(cr);
  cairo_identity_matrix(cr);  // the path is kept in device space, so this leaves it as it is
  double x1, y1, x2, y2, cx1, cy1, cx2, cy2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  const double left = std::max(std::floor(x1) - 1, std::floor(cx1)), top = std::max(std::floor(y1) - 1, std::floor(cy1));
  const double right = std::min(std::ceil(x2) + 1, std::ceil(cx2)), bottom = std::min(std::ceil(y2) + 1, std::ceil(cy2));
  if ((right - left) * (bottom - top) < kMaskedFillPixels || !std::isfinite(left + top + right + bottom)) {
    cairo_restore(cr);
    return false;
  }
  const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
  // One mask's storage for every fill (one thread draws), grown as needed.
  static std::vector<unsigned char> storage;
  storage.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
  cairo_surface_t* mask = cairo_image_surface_create_for_data(storage.data(), CAIRO_FORMAT_A8, w, h, stride);
  cairo_surface_set_device_offset(mask, -left, -top);
  cairo_t* coverage = cairo_create(mask);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_append_path(coverage, path);
  cairo_path_destroy(path);
  cairo_set_fill_rule(coverage, cairo_get_fill_rule(cr));
  cairo_set_antialias(coverage, cairo_get_antialias(cr));
  cairo_set_tolerance(coverage, cairo_get_tolerance(cr));
  cairo_set_source_rgba(coverage, 1, 1, 1, 1);
  cairo_fill(coverage);
  cairo_destroy(coverage);
  cairo_surface_flush(mask);
  cairo_new_path(cr);
  cairo_mask_surface(cr, mask, 0, 0);
  cairo_surface_destroy(mask);
  cairo_restore(cr);
  return true;
}

}  // namespace

void ShapePainter::paint(cairo_t* cr, const Graphics& g, double deviceScale, bool throughMasks) {
  for (const auto& item : g.items()) {
    cairo_new_path(cr);
    addPath(cr, item.path);
    if (item.kind == Graphics::Item::Kind::Fill) {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      const auto& f = item.fill;
      cairo_surface_t* s = f.bitmap ? PictureSurface::of(*f.bitmap) : nullptr;
      if (f.bitmap && s == nullptr) continue;  // a released picture fills nothing
      if (s != nullptr) {
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        // The pattern matrix maps user space to picture space: the inverse of the fill's placement.
        cairo_matrix_t m;
        cairo_matrix_init(&m, f.bitmapMatrix.a, f.bitmapMatrix.b, f.bitmapMatrix.c, f.bitmapMatrix.d,
                          f.bitmapMatrix.tx, f.bitmapMatrix.ty);
        if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) {
          cairo_pattern_destroy(p);
          continue;
        }
        cairo_pattern_set_matrix(p, &m);
        cairo_pattern_set_extend(p, f.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
        cairo_pattern_set_filter(p, f.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
      } else {
        setColor(cr, f.rgb, f.alpha);
        // An opaque colour is filled by cairo's own spans, whose blend rounds otherwise.
        if (throughMasks && f.alpha < 1 && fillThroughMask(cr)) continue;
      }
      cairo_fill(cr);
    } else {
      const auto& l = item.line;
      setColor(cr, l.rgb, l.alpha);
      double width = l.thickness > 0 ? l.thickness : 1.0 / (deviceScale > 0 ? deviceScale : 1.0);
      cairo_set_line_width(cr, width);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
    }
  }
  cairo_new_path(cr);
}

}  // namespace rt
