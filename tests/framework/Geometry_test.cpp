// Distances, points between points, curve paths and the filled sector.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/Main.h"
#include "framework/Sutility.h"
#include "framework/Tutility.h"
#include "framework/Utility.h"
#include "runtime/display/Sprite.h"

namespace {

TEST(Geometry, WholeDistances) {
  struct Case {
    double a, b;
    std::int32_t expected;
  };
  const Case cases[] = {{3.7, 1, 2}, {1, 3.7, 2}, {-10.5, 0, 10}, {5, 5, 0}, {std::nan(""), 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(Utility::_abs2pt(c.a, c.b), c.expected) << c.a << " " << c.b;
  EXPECT_EQ(Sutility::single_abs(-3.7), 3);
  EXPECT_EQ(Sutility::single_abs(5.9), 5);
  EXPECT_EQ(Sutility::single_abs(-2147483648.0), INT32_MIN);  // wraps like the runtime's integers
  EXPECT_DOUBLE_EQ(Utility::_absXY({0, 0}, {3, 4}), 5);
}

TEST(Geometry, PointCenter) {
  EXPECT_EQ(Sutility::point_center({0, 0}, {10, 20}), (rt::Point{5, 10}));
  EXPECT_EQ(Sutility::point_center({0, 0}, {10, 20}, 0.25), (rt::Point{7.5, 15}));
  EXPECT_EQ(Sutility::point_center({1, 2}, {10, 20}, 1), (rt::Point{1, 2}));
  EXPECT_EQ(Sutility::point_center({1, 2}, {10, 20}, 0), (rt::Point{10, 20}));
}

TEST(Geometry, FramePathHasOnePointPerFrame) {
  Main app;  // 24 frames per second
  const rt::Point start{0, 0}, control{50, -100}, end{100, 0};
  const auto path = Sutility::QuadraticBezPoint(start, control, end, 0.5);
  ASSERT_EQ(path.size(), 13u);
  EXPECT_FALSE(path[0].has_value());
  for (std::size_t k = 1; k < path.size(); ++k) ASSERT_TRUE(path[k].has_value()) << k;
  EXPECT_NEAR(path[12]->x, 100, 1e-9);
  EXPECT_NEAR(path[12]->y, 0, 1e-9);
  EXPECT_NEAR(path[6]->x, 50, 1e-9);  // halfway: t = 0.5
  EXPECT_NEAR(path[6]->y, -50, 1e-9);

  app.fps = 30;
  EXPECT_EQ(Sutility::QuadraticBezPoint(start, control, end, 0.5).size(), 16u);
  EXPECT_TRUE(Sutility::QuadraticBezPoint(start, control, end, 0).empty());
}

TEST(Geometry, SlowingPathEndsBelowOneUnit) {
  const auto path = Sutility::QuadraticBezPoint_Accel({0, 0}, {50, 0}, {100, 0});
  ASSERT_EQ(path.size(), 30u);  // the empty entry and 29 points: 100 x 0.85^29 < 1 <= 100 x 0.85^28
  EXPECT_FALSE(path[0].has_value());
  EXPECT_NEAR(path[1]->x, 15, 1e-9);  // t = 0.15 on a straight, evenly controlled curve
  for (std::size_t k = 2; k < path.size(); ++k) EXPECT_GT(path[k]->x, path[k - 1]->x) << k;
  EXPECT_LT(100 - path.back()->x, 1);
  EXPECT_EQ(Sutility::QuadraticBezPoint_Accel({5, 5}, {9, 9}, {5, 5}).size(), 1u);
}

// The curves of the compiled drawing, and its outline strokes.
struct Drawn {
  int curves = 0;
  int fills = 0;
  int strokes = 0;
};

Drawn drawn(const rt::Graphics& g) {
  Drawn d;
  for (const auto& item : g.items()) {
    if (item.kind == rt::Graphics::Item::Kind::Fill) {
      ++d.fills;
      for (const auto& s : item.path.segments) d.curves += s.op == rt::Graphics::Segment::Op::Quad;
    } else {
      ++d.strokes;
    }
  }
  return d;
}

TEST(Geometry, SectorIsMadeOfPiecesOfAtMostTwoDegrees) {
  struct Case {
    double sweep;
    int curves;
  };
  const Case cases[] = {{90, 45}, {5, 3}, {2, 1}, {0.5, 1}, {360, 180}, {3, 2}};
  for (const auto& c : cases) {
    rt::Sprite clip;
    Tutility::ougiCircle(clip, 100, 100, 50, -90, c.sweep, {0x000000, 0}, {0xFF0000, 1});
    const Drawn d = drawn(*clip.graphics());
    EXPECT_EQ(d.fills, 1) << c.sweep;
    EXPECT_EQ(d.curves, c.curves) << c.sweep;
    EXPECT_EQ(d.strokes, 0) << "thickness 0 draws no outline";
  }
}

TEST(Geometry, SectorGeometry) {
  rt::Sprite clip;
  Tutility::ougiCircle(clip, 0, 0, 10, 0, 5, {0x0000FF, 2}, {0x00FF00, 1});
  const auto& items = clip.graphics()->items();
  ASSERT_FALSE(items.empty());
  const auto& segs = items.front().path.segments;
  // Centre, line to the start point on the x axis, the 1-degree remainder first, then 2-degree
  // pieces, clockwise on screen (y grows downward), and back to the centre.
  ASSERT_GE(segs.size(), 5u);
  EXPECT_EQ(segs[0].to, (rt::Point{0, 0}));
  EXPECT_NEAR(segs[1].to.x, 10, 1e-9);
  EXPECT_NEAR(segs[1].to.y, 0, 1e-9);
  const double deg = std::acos(-1) / 180;
  EXPECT_NEAR(segs[2].to.x, 10 * std::cos(1 * deg), 1e-9);
  EXPECT_NEAR(segs[2].to.y, 10 * std::sin(1 * deg), 1e-9);
  EXPECT_NEAR(segs[4].to.y, 10 * std::sin(5 * deg), 1e-9);
  // The control point lies where the tangents at both ends of the piece meet: on the bisector,
  // at r / cos(half the piece).
  const rt::Point c = segs[3].control;
  EXPECT_NEAR(std::hypot(c.x, c.y), 10 / std::cos(1 * deg), 1e-9);
  EXPECT_NEAR(std::atan2(c.y, c.x) / deg, 2, 1e-9);
  bool outlined = false;
  for (const auto& item : items) outlined |= item.kind == rt::Graphics::Item::Kind::Stroke && item.line.thickness == 2;
  EXPECT_TRUE(outlined);
}

}  // namespace
