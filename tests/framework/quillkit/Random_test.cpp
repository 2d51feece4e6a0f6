/*
 * Checks the bounds of the random helpers by drawing many values from the runtime's generator.
 * Seeding it first makes each test's draws repeatable.
 */
#include "framework/quillkit/Random.h"

#include <gtest/gtest.h>

#include <set>

#include "runtime/core/Random.h"

namespace {

TEST(Random, RangeCoversBothBoundsAndNothingElse) {
  rt::seedRandom(1);
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) seen.insert(Random::range(0, 2));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::range(1, 1), 1);
  // The span is computed in reals, so the full 32-bit range does not overflow.
  for (int i = 0; i < 100; ++i) {
    const double v = Random::range(INT32_MIN, INT32_MAX);
    EXPECT_GE(v, INT32_MIN);
    EXPECT_LE(v, INT32_MAX);
  }
}

// The distance between the bounds is used without its sign: 5 and 3 are 2 apart, so values start
// at 5 and stay below 7.
TEST(Random, RangeNumberRunsUpFromMinAlsoWhenMaxIsBelow) {
  rt::seedRandom(2);
  for (int i = 0; i < 200; ++i) {
    const double v = Random::rangeNumber(5, 3);
    EXPECT_GE(v, 5);
    EXPECT_LT(v, 7);
  }
}

TEST(Random, RangeUintReachesTheTopWithoutWrapping) {
  rt::seedRandom(3);
  std::uint32_t smallest = UINT32_MAX;
  std::uint32_t largest = 0;
  // About 7 in 100 even draws land above 4000000000 and about as many below 300000000, so 2000
  // draws practically must reach both ends.
  for (int i = 0; i < 2000; ++i) {
    const std::uint32_t v = Random::rangeUint(1, 4294967295u);
    EXPECT_GE(v, 1u);
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  }
  EXPECT_GT(largest, 4000000000u) << "draws spread over the whole range";
  EXPECT_LT(smallest, 300000000u);
  EXPECT_EQ(Random::rangeUint(7, 7), 7u);
}

TEST(Random, ASeedRepeatsTheDraws) {
  rt::seedRandom(42);
  const int a = Random::range(1, 1000000);
  const int b = Random::range(1, 1000000);
  // Seeding again restarts the sequence, so both draws must come back in the same order.
  rt::seedRandom(42);
  EXPECT_EQ(Random::range(1, 1000000), a);
  EXPECT_EQ(Random::range(1, 1000000), b);
}

}  // namespace
