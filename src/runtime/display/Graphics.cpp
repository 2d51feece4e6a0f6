/*
 * Records drawing calls as a command list and turns it, on demand, into fill and stroke items with
 * their polylines and bounds. Drawing calls end in push, which raises the drawing's own version
 * and the display list's stamp; items, bounds and hit compare that version with the last compiled
 * one and run compile when they differ. compile replays the commands with a pen, a current fill
 * and a current line style, and flatten then cuts the resulting paths into short lines for bounds
 * and hit. The compiled members are mutable caches, so they must be read after that version check.
 */
#include "runtime/display/Graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayVersion.h"

namespace rt {

namespace {

using Seg = Graphics::Segment;
using Op = Graphics::Segment::Op;

// Lines per quadratic curve in the polylines. An ellipse of eight curves thus becomes 64 edges. A
// higher value makes bounds and hit tests closer but slower; the paths in the items keep their
// curves.
constexpr int kCurveSteps = 8;

void addRect(std::vector<Seg>& out, double x, double y, double w, double h) {
  out.push_back({Op::Move, {}, {x, y}});
  out.push_back({Op::Line, {}, {x + w, y}});
  out.push_back({Op::Line, {}, {x + w, y + h}});
  out.push_back({Op::Line, {}, {x, y + h}});
  out.push_back({Op::Close, {}, {x, y}});
}

// Half the ellipse size is the corner radius, limited to half the side: with w 20 and ew 30, rx is
// 10 and the straight top edge shrinks to nothing. std::clamp needs an upper limit not below 0, so
// w and h must not be negative; compile turns negative sizes round first. A zero radius on either
// axis gives a plain rectangle.
void addRoundRect(std::vector<Seg>& out, double x, double y, double w, double h, double ew, double eh) {
  const double rx = std::clamp(ew / 2, 0.0, w / 2), ry = std::clamp(eh / 2, 0.0, h / 2);
  if (rx <= 0 || ry <= 0) return addRect(out, x, y, w, h);
  out.push_back({Op::Move, {}, {x + rx, y}});
  out.push_back({Op::Line, {}, {x + w - rx, y}});
  out.push_back({Op::Quad, {x + w, y}, {x + w, y + ry}});
  out.push_back({Op::Line, {}, {x + w, y + h - ry}});
  out.push_back({Op::Quad, {x + w, y + h}, {x + w - rx, y + h}});
  out.push_back({Op::Line, {}, {x + rx, y + h}});
  out.push_back({Op::Quad, {x, y + h}, {x, y + h - ry}});
  out.push_back({Op::Line, {}, {x, y + ry}});
  out.push_back({Op::Quad, {x, y}, {x + rx, y}});
  out.push_back({Op::Close, {}, {x + rx, y}});
}

// An ellipse centred on (cx, cy) as eight quadratic curves.
void addEllipse(std::vector<Seg>& out, double cx, double cy, double rx, double ry) {
  const double step = std::numbers::pi / 4;
  // The control point lies where the tangents at both ends of a 45 degree arc meet, 1 /
  // cos(22.5°), or about 1.082 radii, from the centre. The curve's middle then lies at about 1.003
  // radii, so the outline strays from a true circle by some 0.3 percent.
  const double k = 1 / std::cos(step / 2);
  out.push_back({Op::Move, {}, {cx + rx, cy}});
  for (int i = 1; i <= 8; ++i) {
    const double a = step * i, m = a - step / 2;
    out.push_back({Op::Quad, {cx + rx * k * std::cos(m), cy + ry * k * std::sin(m)},
                   {cx + rx * std::cos(a), cy + ry * std::sin(a)}});
  }
  out.push_back({Op::Close, {}, {cx + rx, cy}});
}

// Cuts a path into polylines, one per subpath (closed subpaths end at their start point).
std::vector<std::vector<Point>> flatten(const Graphics::Path& path) {
  std::vector<std::vector<Point>> out;
  Point pen{};
  for (const auto& s : path.segments) {
    switch (s.op) {
      case Op::Move:
        out.push_back({s.to});
        break;
      case Op::Line:
        // A path that does not begin with a Move starts at the pen, which is the origin at first.
        if (out.empty()) out.push_back({pen});
        out.back().push_back(s.to);
        break;
      case Op::Quad:
        if (out.empty()) out.push_back({pen});
        for (int i = 1; i <= kCurveSteps; ++i) {
          const double t = static_cast<double>(i) / kCurveSteps, u = 1 - t;
          out.back().push_back({u * u * pen.x + 2 * u * t * s.control.x + t * t * s.to.x,
                                u * u * pen.y + 2 * u * t * s.control.y + t * t * s.to.y});
        }
        break;
      case Op::Close:
        if (!out.empty() && !out.back().empty()) out.back().push_back(out.back().front());
        break;
    }
    // The end point stored in a Close is not used, since closeFillSubpath leaves it at the origin.
    // The pen returns to the subpath's first point instead, where a following line goes on.
    if (s.op == Op::Close) {
      if (!out.empty() && !out.back().empty()) pen = out.back().front();
    } else {
      pen = s.to;
    }
  }
  return out;
}

// Counts the edges crossed by a ray from p towards larger x; an odd count is inside. The flag runs
// on across all polylines, so nested subpaths cut holes: in a square 0 to 10 with another 2 to 8
// inside it, the ray from (5, 5) crosses two edges and the point is outside.
bool insideEvenOdd(const std::vector<std::vector<Point>>& polys, const Point& p) {
  bool inside = false;
  for (const auto& poly : polys) {
    const std::size_t n = poly.size();
    if (n < 3) continue;
    // Each polyline is treated as closed.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const Point& a = poly[i];
      const Point& b = poly[j];
      // One end counts as above only when strictly greater, so a vertex shared by two edges is not
      // counted twice. The same test rules out horizontal edges, and with them a division by zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}

// Projects p on the segment and clamps to its ends: for (0, 0) to (10, 0) and p (13, 4), t is 1.3,
// cut to 1, and the distance is 5. A segment of no length is measured as the point a.
double distanceToSegment(const Point& p, const Point& a, const Point& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

// Values fill v from the front and the rest stay 0. Command::v has six places and there is no
// check, so a list must not be longer. Their order is what compile reads for that op.
Graphics::Command Graphics::make(Command::Op op, std::initializer_list<double> v) {
  Command c;
  c.op = op;
  std::size_t i = 0;
  for (double d : v) c.v[i++] = d;
  return c;
}

// Both counters must move: version_ makes the compiled form stale, and the display stamp tells
// windows that the next frame may differ.
void Graphics::push(Command c) {
  commands_.push_back(std::move(c));
  ++version_;
  DisplayVersion::bump();
}

void Graphics::clear() {
  commands_.clear();
  ++version_;
  DisplayVersion::bump();
}

void Graphics::beginFill(std::uint32_t rgb, double alpha) {
  Command c = make(Command::Op::BeginFill, {});
  c.rgb = rgb & 0xFFFFFF;
  // An alpha that is NaN or infinite counts as opaque; other values are cut to 0 to 1.
  c.v[0] = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1;
  push(std::move(c));
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix& matrix, bool repeat, bool smooth) {
  Command c = make(Command::Op::BeginBitmapFill, {});
  // The command shares ownership of the picture, and compile copies the pointer into the fill
  // item, so the picture lives at least as long as either.
  c.bitmap = std::move(bitmap);
  c.matrix = matrix;
  c.repeat = repeat;
  c.smooth = smooth;
  push(std::move(c));
}

void Graphics::endFill() { push(make(Command::Op::EndFill, {})); }

void Graphics::lineStyle(double thickness, std::uint32_t rgb, double alpha) {
  Command c = make(Command::Op::LineStyle, {});
  // Stored as given, NaN included, because compile reads NaN as the end of stroking.
  c.v[0] = thickness;
  c.v[1] = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1;
  c.rgb = rgb & 0xFFFFFF;
  push(std::move(c));
}

void Graphics::moveTo(double x, double y) { push(make(Command::Op::MoveTo, {x, y})); }
void Graphics::lineTo(double x, double y) { push(make(Command::Op::LineTo, {x, y})); }
void Graphics::curveTo(double cx, double cy, double ax, double ay) { push(make(Command::Op::CurveTo, {cx, cy, ax, ay})); }
void Graphics::drawRect(double x, double y, double w, double h) { push(make(Command::Op::Rect, {x, y, w, h})); }
void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
  push(make(Command::Op::RoundRect, {x, y, w, h, ew, std::isnan(eh) ? ew : eh}));
}
void Graphics::drawCircle(double x, double y, double r) { push(make(Command::Op::Circle, {x, y, r})); }
void Graphics::drawEllipse(double x, double y, double w, double h) { push(make(Command::Op::Ellipse, {x, y, w, h})); }

// The reference leads into the cache, which the next compile after a change clears and refills, so
// do not keep it, or pointers into it, across drawing calls.
const std::vector<Graphics::Item>& Graphics::items() const {
  if (compiledVersion_ != version_) compile();
  return items_;
}

Rectangle Graphics::bounds() const {
  if (compiledVersion_ != version_) compile();
  return bounds_;
}

// Tests the cheap bounds first, then the items; polylines_[i] belongs to items_[i] because compile
// fills both in the same order.
bool Graphics::hit(const Point& p) const {
  if (compiledVersion_ != version_) compile();
  if (!bounds_.contains(p)) return false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& polys = polylines_[i];
    if (items_[i].kind == Item::Kind::Fill) {
      if (insideEvenOdd(polys, p)) return true;
    } else {
      // Thin strokes get a reach of at least half a unit, so a hairline can still be hit; a
      // thickness of 6 reaches 3. compile pads the bounds by the same amount, or the bounds test
      // above would turn such hits away.
      const double reach = std::max(items_[i].line.thickness, 1.0) / 2;
      for (const auto& poly : polys) {
        for (std::size_t k = 1; k < poly.size(); ++k) {
          if (distanceToSegment(p, poly[k - 1], poly[k]) <= reach) return true;
        }
      }
    }
  }
  return false;
}

// Rebuilds all cached members from commands_. A fill gathers its subpaths until the next begin or
// end of a fill, while strokes end at each change of line style; the lambdas below share the pen
// and the two open paths.
void Graphics::compile() const {
  items_.clear();
  std::optional<FillStyle> fill;
  std::optional<LineStyle> line;
  Path fillPath;
  bool fillOpen = false;  // a subpath of the fill is open (needs closing)
  Path strokePath;
  std::vector<Item> pendingStrokes;  // strokes drawn during the current fill paint above it
  Point pen{};

  // Ends the current stroke path. A lone Move draws nothing and is dropped. While a fill is active
  // the stroke waits in pendingStrokes, since the fill's item is not in the list yet and would
  // otherwise be painted over it.
  auto flushStroke = [&] {
    if (line && strokePath.segments.size() > 1) {
      Item it{Item::Kind::Stroke, {}, *line, std::move(strokePath)};
      if (fill) {
        pendingStrokes.push_back(std::move(it));
      } else {
        items_.push_back(std::move(it));
      }
    }
    // Needed after the move too, which leaves the vector in an unspecified state.
    strokePath.segments.clear();
  };
  auto closeFillSubpath = [&] {
    if (fillOpen) fillPath.segments.push_back({Op::Close, {}, {}});
    fillOpen = false;
  };
  // The order matters: the open stroke must join pendingStrokes while the fill is still set, then
  // the fill goes in, then the strokes that belong above it. Callers change the fill style
  // afterwards, so the finished path keeps its old style.
  auto flushFill = [&] {
    flushStroke();
    closeFillSubpath();
    if (fill && !fillPath.segments.empty()) items_.push_back({Item::Kind::Fill, *fill, {}, std::move(fillPath)});
    fillPath.segments.clear();
    for (auto& s : pendingStrokes) items_.push_back(std::move(s));
    pendingStrokes.clear();
  };
  auto segment = [&](const Seg& s) {
    if (fill) {
      // A subpath that follows a moveTo, a shape or a new fill starts at the pen as it was before
      // this segment.
      if (!fillOpen) fillPath.segments.push_back({Op::Move, {}, pen});
      fillPath.segments.push_back(s);
      fillOpen = true;
    }
    if (line) {
      if (strokePath.segments.empty()) strokePath.segments.push_back({Op::Move, {}, pen});
      strokePath.segments.push_back(s);
    }
    pen = s.to;
  };
  auto shape = [&](std::vector<Seg> segs) {
    if (segs.empty()) return;
    if (fill) {
      closeFillSubpath();
      fillPath.segments.insert(fillPath.segments.end(), segs.begin(), segs.end());
    }
    if (line) {
      strokePath.segments.insert(strokePath.segments.end(), segs.begin(), segs.end());
    }
    // The pen ends at the shape's starting point: the top left corner for a rectangle, the
    // rightmost point for a circle. A lineTo right after a shape draws from there.
    pen = segs.front().to;
  };

  for (const auto& c : commands_) {
    switch (c.op) {
      case Command::Op::BeginFill:
        flushFill();
        fill = FillStyle{};
        fill->rgb = c.rgb;
        fill->alpha = c.v[0];
        break;
      case Command::Op::BeginBitmapFill:
        flushFill();
        fill = FillStyle{0, 1, c.bitmap, c.matrix, c.repeat, c.smooth};
        break;
      case Command::Op::EndFill:
        flushFill();
        fill.reset();
        break;
      case Command::Op::LineStyle:
        // Only the stroke is cut here, with its old style; the fill's path runs on, so one fill
        // can have an outline in several styles.
        flushStroke();
        if (std::isnan(c.v[0])) {
          line.reset();
        } else {
          line = LineStyle{std::max(c.v[0], 0.0), c.rgb, c.v[1]};
        }
        break;
      case Command::Op::MoveTo:
        // The closing edge goes into the fill path alone; the stroke of an open outline stays
        // open.
        closeFillSubpath();
        pen = {c.v[0], c.v[1]};
        if (line) strokePath.segments.push_back({Op::Move, {}, pen});
        break;
      case Command::Op::LineTo:
        segment({Op::Line, {}, {c.v[0], c.v[1]}});
        break;
      case Command::Op::CurveTo:
        segment({Op::Quad, {c.v[0], c.v[1]}, {c.v[2], c.v[3]}});
        break;
      case Command::Op::Rect:
      case Command::Op::RoundRect:
      case Command::Op::Ellipse: {
        double x = c.v[0], y = c.v[1], w = c.v[2], h = c.v[3];
        // A negative size turns the box round: x 5 with w -10 becomes x -5 with w 10.
        if (w < 0) x += w, w = -w;
        if (h < 0) y += h, h = -h;
        std::vector<Seg> segs;
        if (c.op == Command::Op::Rect) {
          addRect(segs, x, y, w, h);
        } else if (c.op == Command::Op::RoundRect) {
          addRoundRect(segs, x, y, w, h, std::abs(c.v[4]), std::abs(c.v[5]));
        } else {
          addEllipse(segs, x + w / 2, y + h / 2, w / 2, h / 2);
        }
        shape(std::move(segs));
        break;
      }
      case Command::Op::Circle: {
        std::vector<Seg> segs;
        const double r = std::abs(c.v[2]);
        addEllipse(segs, c.v[0], c.v[1], r, r);
        shape(std::move(segs));
        break;
      }
    }
  }
  // The end of the list acts as an endFill, so a fill that was never ended is still painted.
  flushFill();
  flushStroke();

  polylines_.clear();
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const auto& it : items_) {
    polylines_.push_back(flatten(it.path));
    // A line from (0, 0) to (10, 0) of thickness 4 gives bounds from (-2, -2) to (12, 2). The
    // padding is applied to the points, so it takes no account of how joins or ends are drawn.
    const double pad = it.kind == Item::Kind::Stroke ? std::max(it.line.thickness, 1.0) / 2 : 0;
    for (const auto& poly : polylines_.back()) {
      for (const auto& p : poly) {
        if (!any) {
          minX = maxX = p.x;
          minY = maxY = p.y;
          any = true;
        }
        minX = std::min(minX, p.x - pad);
        minY = std::min(minY, p.y - pad);
        maxX = std::max(maxX, p.x + pad);
        maxY = std::max(maxY, p.y + pad);
      }
    }
  }
  bounds_ = any ? Rectangle{minX, minY, maxX - minX, maxY - minY} : Rectangle{};
  // compiledVersion_ starts at 0 and version_ at 1, so the first query compiles even an empty
  // drawing.
  compiledVersion_ = version_;
}

}  // namespace rt
