// The one flight of the game's flying sprites: a share of the way left per step, the straight line
// through the midpoint, the end in the step that leaves less than one unit.
#include "puzzle/Flight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Flight, CoversItsShareOfTheWayLeftEachStepAndEndsUnderOneUnit) {
  struct Case {
    double factor;
    double length;
    int steps;  // the step in which it ends
  };
  // 300 x 0.5^9 < 1 <= 300 x 0.5^8; 300 x 0.6^12 < 1 <= 300 x 0.6^11; the key's 0.85.
  for (const Case c : {Case{0.5, 300, 9}, Case{0.6, 300, 12}, Case{0.85, 200, 33}, Case{0.5, 1.5, 1}}) {
    SCOPED_TRACE(c.factor);
    Flight f;
    f.begin({100, 900}, {100 + c.length * 0.6, 900 - c.length * 0.8});
    int n = 0;
    rt::Point p;
    double before = c.length;
    while (!f.ended() && n < 100) {
      p = f.step(c.factor);
      ++n;
      // On the straight line, with the share of the way left that the factor gives.
      const double left = std::hypot(f.endPoint.x - p.x, f.endPoint.y - p.y);
      EXPECT_NEAR(left, before * c.factor, 1e-9);
      EXPECT_NEAR((p.x - 100) * 0.8, (900 - p.y) * 0.6, 1e-9);
      before = left;
    }
    EXPECT_EQ(n, c.steps);
  }
}

TEST(Flight, AFlightOfNoLengthEndsInItsFirstStepOnItsEndPoint) {
  Flight f;
  f.begin({250, 400}, {250, 400});
  const rt::Point p = f.step(0.5);
  EXPECT_TRUE(f.ended());
  EXPECT_EQ(p.x, 250);
  EXPECT_EQ(p.y, 400);
  EXPECT_FALSE(std::isnan(p.x));
}

}  // namespace
