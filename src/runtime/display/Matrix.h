// A 2D affine transform, as the runtime writes it: a point (x, y) maps to
// (a*x + c*y + tx, b*x + d*y + ty). concat(m) applies this matrix first, then m.
#pragma once

#include <cmath>

#include "runtime/display/Point.h"
#include "runtime/display/Rectangle.h"

namespace rt {

struct Matrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  static Matrix identity() { return {}; }
  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  // Scale, then rotate (radians), then translate: the transform of a display object's placement.
  static Matrix createBox(double scaleX, double scaleY, double rotationRad, double x, double y) {
    const double cs = std::cos(rotationRad), sn = std::sin(rotationRad);
    return {scaleX * cs, scaleX * sn, -scaleY * sn, scaleY * cs, x, y};
  }

  Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }

  // This transform followed by m.
  Matrix concat(const Matrix& m) const {
    return {a * m.a + b * m.c,           a * m.b + b * m.d,           c * m.a + d * m.c,
            c * m.b + d * m.d,           tx * m.a + ty * m.c + m.tx,  tx * m.b + ty * m.d + m.ty};
  }
  double determinant() const { return a * d - b * c; }
  // The inverse; a transform that cannot be inverted (scale 0) gives one that maps everything to
  // the origin's image, so that hit tests simply fail.
  Matrix inverted() const {
    const double det = determinant();
    if (det == 0 || !std::isfinite(det)) return {0, 0, 0, 0, 0, 0};
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  // The bounding box of a rectangle's four transformed corners.
  Rectangle transformBounds(const Rectangle& r) const {
    if (r.isEmpty()) return {};
    const Point p[4] = {transformPoint({r.x, r.y}), transformPoint({r.right(), r.y}),
                        transformPoint({r.x, r.bottom()}), transformPoint({r.right(), r.bottom()})};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (const auto& q : p) {
      l = std::fmin(l, q.x);
      t = std::fmin(t, q.y);
      rr = std::fmax(rr, q.x);
      bb = std::fmax(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }
  bool operator==(const Matrix&) const = default;
};

}  // namespace rt
