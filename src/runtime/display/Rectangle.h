// An axis-aligned rectangle in design units. A width or height of 0 or below is empty; the union
// of an empty rectangle with another is the other.
#pragma once

#include <algorithm>

#include "runtime/display/Point.h"

namespace rt {

struct Rectangle {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return !(width > 0) || !(height > 0); }

  // Edges included on the left and top, excluded on the right and bottom.
  bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool contains(const Point& p) const { return contains(p.x, p.y); }
  bool intersects(const Rectangle& o) const {
    return !isEmpty() && !o.isEmpty() && o.x < right() && x < o.right() && o.y < bottom() && y < o.bottom();
  }
  Rectangle intersection(const Rectangle& o) const {
    if (!intersects(o)) return {};
    const double l = std::max(x, o.x), t = std::max(y, o.y);
    return {l, t, std::min(right(), o.right()) - l, std::min(bottom(), o.bottom()) - t};
  }
  Rectangle united(const Rectangle& o) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    const double l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
  bool operator==(const Rectangle&) const = default;
};

}  // namespace rt
