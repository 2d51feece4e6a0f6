#include "runtime/render/ShapePainter.h"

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

}  // namespace

void ShapePainter::paint(cairo_t* cr, const Graphics& g, double deviceScale) {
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
