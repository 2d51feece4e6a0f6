// Comparing rendered pictures with the reference PNGs committed beside the tests. A mismatch
// writes the rendered picture next to the build (…/render-actual/NAME.png) so it can be looked
// at; KP_UPDATE_REFERENCES=1 writes the references instead (look at them before committing).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/display/BitmapData.h"

namespace kptest {

struct ImageDiff {
  bool sameSize = false;
  int maxChannelDiff = 0;      // the largest difference of one channel of one pixel
  double overTolerance = 0;    // share of pixels with a channel differing by more than the tolerance
  double inkActual = 0;        // total coverage (alpha-weighted darkness or alpha) of each picture
  double inkReference = 0;
  std::string message;
};

// Pixel comparison: passes when at most `allowedShare` of the pixels differ by more than
// `tolerance` in some channel (straight ARGB).
::testing::AssertionResult matchesReference(const rt::BitmapData& actual, const std::string& name,
                                            int tolerance = 3, double allowedShare = 0.002);
// For text, whose anti-aliasing moves with font versions: the ink (how much is drawn, and where,
// on a coarse grid of cells) must agree within `inkTolerance` (a share of the reference's ink).
::testing::AssertionResult inkMatchesReference(const rt::BitmapData& actual, const std::string& name,
                                               double inkTolerance = 0.08, int cell = 8);

}  // namespace kptest
