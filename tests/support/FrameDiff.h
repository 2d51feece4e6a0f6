// How far apart two pictures of the same size are: the share of their pixels whose colour differs,
// for tests that read what a run showed from the screenshots it wrote, and the count of pixels that
// differ at all (alpha too), for tests that hold two ways of drawing to the same bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "runtime/display/BitmapData.h"

namespace framediff {

inline double share(const rt::BitmapData& a, const rt::BitmapData& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) n += a.getPixel(x, y) != b.getPixel(x, y);
  }
  return static_cast<double>(n) / (a.width() * a.height());
}

// The largest difference of one channel (alpha too) of one pixel.
inline int largestChannelDifference(const rt::BitmapData& a, const rt::BitmapData& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const std::uint32_t p = a.getPixel32(x, y), q = b.getPixel32(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        largest = std::max(largest, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
      }
    }
  }
  return largest;
}

inline int differing(const rt::BitmapData& a, const rt::BitmapData& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) n += a.getPixel32(x, y) != b.getPixel32(x, y);
  }
  return n;
}

}  // namespace framediff
