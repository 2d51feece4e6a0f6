// Vector drawing: the compiled paint list the renderer reads, and the bounds and hit tests made
// from the same geometry.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/display/Graphics.h"

using namespace rt;

namespace {

using Kind = Graphics::Item::Kind;

TEST(Graphics, FillsCoverTheirSubpathsAndStrokesDrawnMeanwhilePaintAboveThem) {
  Graphics g;
  g.lineStyle(4, 0x3A3A4A);
  g.beginFill(0xFF7A6B, 0.5);
  g.drawRect(0, 0, 100, 50);
  g.drawCircle(200, 25, 25);
  g.endFill();
  g.lineStyle();
  g.beginFill(0x2EA8D8);
  g.moveTo(0, 100);
  g.lineTo(50, 100);
  g.lineTo(50, 150);  // left open: closed for the fill
  g.endFill();
  const auto& items = g.items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, Kind::Fill);
  EXPECT_EQ(items[0].fill.rgb, 0xFF7A6Bu);
  EXPECT_EQ(items[0].fill.alpha, 0.5);
  EXPECT_EQ(items[1].kind, Kind::Stroke);
  EXPECT_EQ(items[1].line.thickness, 4);
  EXPECT_EQ(items[2].kind, Kind::Fill);
  EXPECT_EQ(items[2].path.segments.back().op, Graphics::Segment::Op::Close);
  // Only moves, lines, quadratic curves and closes reach the renderer.
  for (const auto& it : items) {
    for (const auto& s : it.path.segments) EXPECT_LE(static_cast<int>(s.op), 3);
  }
}

TEST(Graphics, BoundsHoldStrokesAndHitsFollowTheGeometry) {
  Graphics g;
  g.lineStyle(10, 0);
  g.beginFill(0);
  g.drawRoundRect(0, 0, 100, 100, 40);
  EXPECT_EQ(g.bounds(), (Rectangle{-5, -5, 110, 110}));
  struct Row {
    Point p;
    bool hit;
  };
  const std::vector<Row> rows = {
      {{50, 50}, true},     // inside
      {{1, 1}, false},      // cut off by the rounded corner, beyond the stroke
      {{103, 50}, true},    // on the stroke outside the fill
      {{107, 50}, false},   // past it
  };
  for (const auto& r : rows) EXPECT_EQ(g.hit(r.p), r.hit) << r.p.x << "," << r.p.y;

  Graphics ring;  // even-odd: a circle inside a circle is a hole
  ring.beginFill(0);
  ring.drawCircle(0, 0, 50);
  ring.drawCircle(0, 0, 20);
  EXPECT_FALSE(ring.hit({0, 0}));
  EXPECT_TRUE(ring.hit({35, 0}));
}

TEST(Graphics, EveryChangeBumpsTheVersionAndClearEmpties) {
  Graphics g;
  const auto v0 = g.version();
  g.beginFill(0);
  g.drawRect(0, 0, 10, 10);
  EXPECT_GT(g.version(), v0);
  EXPECT_FALSE(g.items().empty());
  g.clear();
  EXPECT_TRUE(g.items().empty());
  EXPECT_TRUE(g.bounds().isEmpty());
  g.lineTo(10, 10);  // a line with no style draws nothing
  EXPECT_TRUE(g.items().empty());
}

}  // namespace
