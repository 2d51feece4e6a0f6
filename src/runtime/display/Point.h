// A point or a vector in some display object's coordinates (design units).
#pragma once

#include <cmath>

namespace rt {

struct Point {
  double x = 0;
  double y = 0;

  double length() const { return std::hypot(x, y); }
  static double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }
  Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
  Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
  Point operator*(double k) const { return {x * k, y * k}; }
  bool operator==(const Point&) const = default;
};

}  // namespace rt
