// How far apart two pictures of the same size are: the share of their pixels that differ, for tests
// that read what a run showed from the screenshots it wrote.
#pragma once

#include "runtime/display/BitmapData.h"

namespace framediff {

inline double share(const rt::BitmapData& a, const rt::BitmapData& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) n += a.getPixel(x, y) != b.getPixel(x, y);
  }
  return static_cast<double>(n) / (a.width() * a.height());
}

}  // namespace framediff
